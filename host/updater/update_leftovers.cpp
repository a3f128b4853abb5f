/*
 * Repairs what an interrupted update left behind, judging only by what is found on disk. Under a
 * lock on the bundle's parent folder, recovery first settles the journal, and only then deletes
 * update folders, since one of them may hold the sole remaining copy of the app. File system
 * errors are mostly swallowed, so that a failed step is left for a later start.
 */
#include "host/updater/update_leftovers.hpp"

#include <fstream>
#include <optional>
#include <system_error>

#include "host/atomic_file.hpp"
#include "host/logger.hpp"
#include "host/updater/folder_lock.hpp"

namespace host::update_leftovers {

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself, so even a link whose target is gone counts as present.
bool exists_here(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The update folder a journal names, when it names one beside the bundle.
std::optional<fs::path> folder_in_journal(const fs::path& journal) {
    std::ifstream file(journal);
    std::string name;
    std::getline(file, name);
    // The prefix and the ban on '/' keep the result an update folder directly beside the journal.
    // An unreadable or empty journal leaves `name` empty and fails the prefix test.
    if (!name.starts_with(FOLDER_PREFIX) || name.find('/') != std::string::npos ||
        name.size() > 255) {
        return std::nullopt;
    }
    return journal.parent_path() / name;
}

void finish_interrupted_swap(const fs::path& bundle) {
    const fs::path journal = journal_of(bundle);
    if (!exists_here(journal)) {
        return;
    }
    // If the bundle is in place, nothing needs moving and only the journal is removed; the same
    // goes for a journal that names no valid folder.
    if (const auto folder = folder_in_journal(journal); folder && !exists_here(bundle)) {
        std::error_code error;
        // The new bundle was checked before the journal was written: finish with it; else the
        // old one goes back.
        const fs::path previous = folder->string() + PREVIOUS_SUFFIX;
        const fs::path& restored = exists_here(*folder) ? *folder : previous;
        fs::rename(restored, bundle, error);
        logger::info(error ? "cannot finish the interrupted update of " + bundle.string() + ": " +
                                 error.message()
                           : "finished the interrupted update of " + bundle.string() +
                                 (restored == previous ? " with the previous version"
                                                       : " with the new version"));
        if (error) {
            return;  // the journal stays for the next start
        }
    }
    std::error_code ignored;
    fs::remove(journal, ignored);
}

// Removes the update folders in `folder` that no running installation holds.
void remove_unheld_update_folders(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path found = entry->path();
        if (!found.filename().string().starts_with(FOLDER_PREFIX)) {
            continue;
        }
        std::error_code ignored;
        if (!fs::is_directory(fs::symlink_status(found, ignored))) {
            continue;
        }
        // Lives until the end of this round, so the lock is still held while the folder is
        // removed.
        const folder_lock held(found, folder_lock::wait::no);
        if (!held.taken()) {
            continue;  // an installation is unpacking into it
        }
        fs::remove_all(found, ignored);
        if (!ignored) {
            logger::info("removed " + found.string() + ", left by an interrupted update");
        }
    }
}

}  // namespace

// For "/apps/Demo.app" this is "/apps/.Demo.app.swap-journal".
fs::path journal_of(const fs::path& bundle) {
    return bundle.parent_path() / ("." + bundle.filename().string() + ".swap-journal");
}

void recover(const fs::path& bundle) {
    const folder_lock swapping(bundle.parent_path(), folder_lock::wait::no);
    if (!swapping.taken()) {
        return;
    }
    remove_stale_temporary_files(journal_of(bundle));
    finish_interrupted_swap(bundle);
    // A journal still present means the swap is unfinished, and the folders beside the bundle are
    // what the next start needs to finish it. Once it is gone, a leftover ".previous" folder is
    // removed too, as its name has the same prefix.
    if (!exists_here(journal_of(bundle))) {
        remove_unheld_update_folders(bundle.parent_path());
    }
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) {
        remove_unheld_update_folders(temporary);
    }
}

}  // namespace host::update_leftovers
