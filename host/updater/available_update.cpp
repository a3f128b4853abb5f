/*
 * Decides whether a manifest offers something newer and, if so, gathers what is needed to announce
 * and download it. The version test comes first and ends the call for an equal or older version.
 * Only after it is an archive picked, so a missing platform entry throws only when there is an
 * update to miss.
 */
#include "host/updater/available_update.hpp"

#include <stdexcept>

namespace host {

namespace {

// A manifest with a single archive gives it to every platform, without a look at `platform_key`.
release_archive archive_for(const std::variant<platform_archives, release_archive>& archives,
                            std::string_view platform_key) {
    if (const auto* single = std::get_if<release_archive>(&archives)) {
        return *single;
    }
    const auto& per_platform = std::get<platform_archives>(archives);
    const auto found = per_platform.find(platform_key);
    if (found == per_platform.end()) {
        throw std::runtime_error("the platform `" + std::string{platform_key} +
                                 "` was not found on the response `platforms` object");
    }
    return found->second;
}

}  // namespace

std::optional<available_update> find_available_update(const update_manifest& manifest,
                                                      const semantic_version& current_version,
                                                      std::string_view platform_key) {
    if (manifest.version <= current_version) {
        return std::nullopt;
    }
    available_update update;
    update.version = manifest.version.to_string();
    update.current_version = current_version.to_string();
    if (manifest.pub_date) {
        update.date = manifest.pub_date->to_string();
    }
    update.body = manifest.notes;
    update.archive = archive_for(manifest.archives, platform_key);
    update.raw_json = manifest.raw_json;
    return update;
}

}  // namespace host
