#pragma once

#include <filesystem>

namespace host {

// Throws std::runtime_error saying why when the unpacked bundle at `bundle` could not be
// started after a restart: its Contents/Info.plist must name an executable (CFBundleExecutable)
// that is a regular file in Contents/MacOS, not a link, and that this user may run. Checked
// before the bundle replaces the installed one, so a broken release never takes a working
// one's place.
void require_startable_bundle(const std::filesystem::path& bundle);

}  // namespace host
