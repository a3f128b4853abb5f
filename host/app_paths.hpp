#pragma once

#include <filesystem>

namespace host {

inline constexpr const char* BUNDLE_IDENTIFIER = "com.korvan.app";

// The per-user application-data folder of this application: $XDG_DATA_HOME/com.korvan.app
// (default ~/.local/share/com.korvan.app) on Linux (app_paths_xdg.cpp), ~/Library/Application
// Support/com.korvan.app on macOS (app_paths_macos.cpp).
std::filesystem::path app_data_dir();

// $HOME; throws std::runtime_error when it is not set.
std::filesystem::path home_dir();

}  // namespace host
