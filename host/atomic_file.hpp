#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The path that `path` stands for once symbolic links are followed, link by link; a link
// whose target is missing resolves to that target. Gives up after 40 links, as the system does.
std::filesystem::path follow_links(std::filesystem::path path);

// Replaces the file `target` stands for with `bytes` so that a crash or a failed write leaves
// either the old file or the new one, never a torn one: a temporary file in the same folder is
// written, flushed and renamed over it. A symbolic link stays in place: the file it points to
// is replaced. Missing folders are created. Throws std::system_error.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Removes what writes of `target` left behind when the process was killed between writing the
// temporary file and renaming it. Only the writer's own temporary files are touched.
void remove_stale_temporary_files(const std::filesystem::path& target);

// The bytes of the regular file at `file`, or nothing when there is none. Throws
// std::runtime_error with the reason when it is something else (a folder, a pipe, a device),
// cannot be read or holds more than `limit` bytes. Never blocks on a pipe.
std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::size_t limit);

}  // namespace host
