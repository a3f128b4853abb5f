#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// Where an update is installed: the application bundle the program runs from, or, when it runs
// from anywhere else, no bundle and the reason why, so that a build folder is never replaced.
struct install_location {
    std::optional<std::filesystem::path> bundle;
    std::string reason_for_none;
};

// The bundle holding `executable`: with links resolved, the folder ending in ".app" that holds
// "Contents/MacOS/<executable>" and "Contents/Info.plist". Reads only the file system's names.
install_location find_install_location(const std::filesystem::path& executable);

}  // namespace host
