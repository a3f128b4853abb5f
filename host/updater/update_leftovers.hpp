#pragma once

#include <filesystem>
#include <string>

namespace host {

// The names an installation uses beside the installed bundle, and the clean-up at the next start
// of what a crash left of them.
//
// An installation unpacks into a private folder ".korvan-update-XXXXXX" beside the bundle and
// holds an flock on it while it works. It then swaps that folder with the bundle in one step
// (RENAME_EXCHANGE) and removes the old one; where the file system cannot swap, it writes the
// journal ".<bundle name>.swap-journal" naming the folder, moves the bundle aside to the folder's
// name + ".previous", moves the new one in, and removes the journal. The swap, and the recovery
// below, run under an flock on the bundle's parent folder.
namespace update_leftovers {

inline const std::string FOLDER_PREFIX = ".korvan-update-";
inline const std::string PREVIOUS_SUFFIX = ".previous";

std::filesystem::path journal_of(const std::filesystem::path& bundle);

// Finishes a swap a crash interrupted (the checked new bundle is put in place when the old one
// had already been moved aside), then removes update folders beside `bundle` and in the system's
// temporary folder that no installation holds. Best effort, and said in the log; skipped while
// another process swaps.
void recover(const std::filesystem::path& bundle);

}  // namespace update_leftovers

}  // namespace host
