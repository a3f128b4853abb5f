/*
 * Checks an unpacked bundle in steps, from the executable's name in Info.plist to the file itself,
 * and throws at the first that fails.
 */
#include "host/updater/startable_bundle.hpp"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "host/restart.hpp"

namespace host {

void require_startable_bundle(const std::filesystem::path& bundle) {
    const std::string refused = "The new app cannot start: ";
    const auto name = bundle_executable_name(bundle / "Contents" / "Info.plist");
    if (!name) {
        throw std::runtime_error(refused + "its Contents/Info.plist names no executable");
    }
    const std::filesystem::path executable = bundle / "Contents" / "MacOS" / *name;
    const std::string shown = "Contents/MacOS/" + *name;
    std::error_code error;
    // Does not follow a link at the end of the path, so a link is reported as not a regular file.
    // The error code is not examined: a failed lookup yields a status that does not exist,
    // reported as missing.
    const std::filesystem::file_status status = std::filesystem::symlink_status(executable, error);
    if (!std::filesystem::exists(status)) {
        throw std::runtime_error(refused + shown + " is missing");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw std::runtime_error(refused + shown + " is not a regular file");
    }
    if (::access(executable.c_str(), X_OK) != 0) {
        throw std::runtime_error(refused + shown + " is not executable");
    }
}

}  // namespace host
