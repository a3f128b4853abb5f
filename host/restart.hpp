#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The path of the executable this process runs (running_executable_linux.cpp,
// running_executable_macos.cpp).
std::filesystem::path running_executable();

// The program name that the property list `info_plist` gives as CFBundleExecutable, or nothing
// when it cannot be read or names none, or names something outside its MacOS folder.
std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist);

// The program a restart starts: inside an application bundle (".../Contents/MacOS/<exe>") the
// one that "Contents/Info.plist" names by CFBundleExecutable, so that an update may rename it;
// otherwise, or when the property list gives no such string, the running executable itself.
std::filesystem::path restart_target(const std::filesystem::path& executable);

// Starts `program` with `arguments` (not including the program name) as a separate process and
// returns without waiting for it. Throws std::system_error when it cannot be started.
void start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace host
