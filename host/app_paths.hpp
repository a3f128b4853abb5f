#pragma once

#include <filesystem>

namespace host {

inline constexpr const char* BUNDLE_IDENTIFIER = "com.korvan.app";

// The per-user application-data folder of this application: $XDG_DATA_HOME/com.korvan.app
// (default ~/.local/share/com.korvan.app) on Linux, ~/Library/Application Support/
// com.korvan.app on macOS.
std::filesystem::path app_data_dir();

}  // namespace host
