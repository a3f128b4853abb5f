#pragma once

#include <filesystem>
#include <system_error>

namespace host {

// Swaps what the two paths name in one step of the file system, so that no moment sees either
// one missing (exchange_paths_linux.cpp: renameat2 RENAME_EXCHANGE; exchange_paths_macos.cpp:
// renamex_np RENAME_SWAP). Returns the error; std::errc::function_not_supported when this file
// system or kernel cannot swap.
std::error_code exchange_paths(const std::filesystem::path& first,
                               const std::filesystem::path& second);

}  // namespace host
