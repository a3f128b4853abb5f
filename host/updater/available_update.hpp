#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "host/updater/update_manifest.hpp"

namespace host {

// A newer version the update server offers to this platform: what the game is told about it and
// the archive to download.
struct available_update {
    std::string version;  // canonical, without a leading "v"
    std::string current_version;
    std::optional<std::string> date;  // the manifest's `pub_date` in canonical RFC 3339 form
    std::optional<std::string> body;  // the manifest's `notes`
    release_archive archive;
    nlohmann::json raw_json;  // the whole manifest
};

// The update `manifest` offers a program at `current_version` running on `platform_key`
// ("linux-x86_64"), or nothing when the offered version is not strictly greater. Throws
// std::runtime_error when it is greater but the manifest's `platforms` has no entry for
// `platform_key`; an older or equal version is never looked up.
std::optional<available_update> find_available_update(const update_manifest& manifest,
                                                      const semantic_version& current_version,
                                                      std::string_view platform_key);

}  // namespace host
