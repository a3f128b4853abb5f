#pragma once

#include <filesystem>
#include <string_view>

namespace host {

// Unpacks an update archive, a gzip-compressed tar archive held in memory whose entries lie
// under one top-level folder (the bundle), into the existing folder `destination`: the first
// component of every entry path is dropped, so the bundle's contents land directly in
// `destination`; the entry for the top-level folder itself is skipped. Files, folders, symbolic
// links and hard links are unpacked with the read, write and execute bits recorded in the
// archive, less write for others (no world-writable entries, no set-id bits, no owners).
//
// Nothing is written outside `destination`: an entry with an absolute path or a ".." component,
// a link whose target leads outside (directly or through other links of the archive), a write
// through a link an earlier entry made, and any other kind of entry are refused, as are an
// archive that is not gzip-compressed tar, one with a second top-level folder and one that holds
// nothing but its top-level folder.
//
// Throws std::runtime_error with the reason on the first refusal or failure to read or write;
// `destination` may then hold part of the archive and is for the caller to remove.
void extract_update_archive(std::string_view archive, const std::filesystem::path& destination);

}  // namespace host
