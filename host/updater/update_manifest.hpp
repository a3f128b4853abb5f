#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/updater/rfc3339_timestamp.hpp"
#include "host/updater/semantic_version.hpp"

namespace host {

// The largest manifest body read. Real ones hold a few hundred bytes of JSON and release notes.
constexpr std::size_t MAX_MANIFEST_SIZE = 1024 * 1024;

// The deepest nesting of objects and arrays a manifest body may hold; real ones hold three.
constexpr int MAX_MANIFEST_DEPTH = 32;

// Where an update archive is and its signature.
struct release_archive {
    std::string url;
    std::string signature;

    bool operator==(const release_archive&) const = default;
};

// The archives of a manifest's `platforms` object, by platform key ("linux-x86_64").
using platform_archives = std::map<std::string, release_archive, std::less<>>;

// The document the update server answers with, every field checked.
struct update_manifest {
    semantic_version version;  // any leading "v" removed
    std::optional<std::string> notes;
    std::optional<rfc3339_timestamp> pub_date;
    // Per platform when the manifest has `platforms`, otherwise its top-level `url` and
    // `signature`.
    std::variant<platform_archives, release_archive> archives;
    nlohmann::json raw_json;

    // Throws std::runtime_error with the reason when `document` is not a valid manifest.
    static update_manifest read(nlohmann::json document);
};

// The JSON of an answer's body. Throws std::runtime_error when the body is larger than
// MAX_MANIFEST_SIZE, is not JSON, nests deeper than MAX_MANIFEST_DEPTH or repeats a key within
// one object (which value counts would be a guess).
nlohmann::json parse_manifest_body(std::string_view body);

}  // namespace host
