#pragma once

#include <filesystem>
#include <string_view>

namespace host {

// Replaces `target` with `bytes` so that a crash or a failed write leaves either the old file
// or the new one, never a torn one: a temporary file in the same folder is written, flushed
// and renamed over the target. Missing folders are created. Throws std::system_error.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace host
