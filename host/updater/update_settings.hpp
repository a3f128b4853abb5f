#pragma once

#include <string>

namespace host {

// What the updater is built with: where it asks for updates, the key their signatures must
// match, the running version and the platform this build is for.
struct update_settings {
    std::string endpoint{};       // an https address; empty when the build has no updater
    std::string public_key{};     // base64 of a minisign public-key file's text; may be empty
    std::string version{};        // "0.1.13"
    std::string extra_ca_file{};  // a CA the HTTPS client trusts besides the system's; tests only
    std::string target{};         // "linux", "darwin"
    std::string arch{};           // "x86_64", "aarch64"

    // A build without an endpoint or a key cannot check for updates.
    [[nodiscard]] bool has_updater() const { return !endpoint.empty() && !public_key.empty(); }
    // The key of this build's entry in an update manifest, "linux-x86_64".
    [[nodiscard]] std::string platform_key() const { return target + "-" + arch; }
};

// The settings chosen when this program was configured.
const update_settings& built_in_update_settings();

}  // namespace host
