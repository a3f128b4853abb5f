/*
 * Finds the application bundle by walking up three folders from the resolved executable and
 * checking their names. Each refusal comes back as a reason, not as an exception.
 */
#include "host/updater/install_location.hpp"

#include <system_error>

namespace host {

namespace {

install_location none(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

}  // namespace

install_location find_install_location(const std::filesystem::path& executable) {
    std::error_code error;
    // Resolving links first means a start through a link elsewhere still leads to the real bundle.
    const std::filesystem::path resolved = std::filesystem::canonical(executable, error);
    if (error) {
        return none("cannot resolve the running executable " + executable.string() + ": " +
                    error.message());
    }
    // For "/Applications/Demo.app/Contents/MacOS/demo" the three parents end in "MacOS",
    // "Contents" and "Demo.app".
    const std::filesystem::path macos = resolved.parent_path();
    const std::filesystem::path contents = macos.parent_path();
    const std::filesystem::path bundle = contents.parent_path();
    if (macos.filename() != "MacOS" || contents.filename() != "Contents" ||
        bundle.extension() != ".app") {
        return none("not running from an application bundle: " + resolved.string());
    }
    if (!std::filesystem::is_regular_file(contents / "Info.plist", error)) {
        return none("the bundle " + bundle.string() + " has no Contents/Info.plist");
    }
    return {bundle, {}};
}

}  // namespace host
