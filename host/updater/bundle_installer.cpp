/*
 * Puts a new application bundle in the place of the installed one. The bundle is first moved into
 * a private folder beside the installed one, unless it already lies there, and the two then change
 * places by an exchange or by two renames under a journal. If that private folder cannot be made
 * for lack of permission, the administrator route does the whole job instead. A mutex orders
 * installs within the process, and a folder lock covers the swap against other processes.
 */
#include "host/updater/bundle_installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/atomic_file.hpp"
#include "host/updater/exchange_paths.hpp"
#include "host/updater/folder_lock.hpp"
#include "host/updater/update_leftovers.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

const std::string move_failed_text = "Failed to move the new app into place";

// Call this straight after the failing system call: clean-up in between may overwrite `errno`.
std::error_code last_error() {
    return {errno, std::generic_category()};
}

// A read-only file system counts as a refusal too, so it also leads to the administrator route.
bool is_permission_denied(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

// Errors are dropped so that a failed clean-up does not hide the error about to be reported.
void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Sets the bundle's access and modification times to now, so the system notices the change.
void touch(const fs::path& bundle) {
    ::utimensat(AT_FDCWD, bundle.c_str(), nullptr, 0);
}

}  // namespace

void bundle_installer::install(const fs::path& new_bundle, const fs::path& install_location) {
    // Static, so it is shared by all installer objects of the process, not just calls on this one.
    static std::mutex installing;
    const std::lock_guard lock(installing);

    std::error_code error;
    // The mode is set before any move, so the bundle already has it when it appears at the install
    // location.
    fs::permissions(new_bundle, fs::perms(0755), fs::perm_options::replace, error);
    if (error) {
        remove_quietly(new_bundle);
        throw fs::filesystem_error("cannot open up the new app", new_bundle, error);
    }
    fs::path staged = new_bundle;
    if (new_bundle.parent_path() != install_location.parent_path()) {
        // Beside the bundle, under a private name, so that the two can change places.
        std::string pattern =
            (install_location.parent_path() / (update_leftovers::FOLDER_PREFIX + "XXXXXX"))
                .string();
        // `mkdtemp` replaces the six X characters in `pattern` itself, which afterwards holds the
        // real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = last_error();
            if (is_permission_denied(error)) {
                install_as_admin(new_bundle, install_location);
                touch(install_location);
                return;
            }
            remove_quietly(new_bundle);
            throw fs::filesystem_error("cannot make a folder for the update",
                                       install_location.parent_path(), error);
        }
        staged = pattern;
        // Renaming a folder onto an existing empty one replaces it, so the new bundle takes over
        // the name just reserved.
        if (::rename(new_bundle.c_str(), staged.c_str()) != 0) {
            error = last_error();
            remove_quietly(staged);
            remove_quietly(new_bundle);
            throw fs::filesystem_error("cannot move the new app beside the installed one",
                                       new_bundle, staged, error);
        }
    }
    try {
        swap_in(staged, install_location);
    } catch (...) {
        // Here `staged` can only be the new bundle: it holds the old one only after a successful
        // exchange, and that path returns without throwing.
        remove_quietly(staged);
        throw;
    }
    touch(install_location);
}

void bundle_installer::swap_in(const fs::path& staged, const fs::path& install_location) {
    // No other process recovers or cleans up beside the bundle while the two change places.
    const folder_lock swapping(install_location.parent_path(), folder_lock::wait::yes);
    // The lock is held until this function returns, so it also covers removing the old bundle and
    // the whole journal route.
    if (swap == swap_method::exchange) {
        const std::error_code error = exchange_paths(staged, install_location);
        if (!error) {
            remove_quietly(staged);  // the old bundle now
            return;
        }
        // Only a missing exchange function leads on to the journal; any other error ends the
        // install.
        if (error != std::errc::function_not_supported) {
            throw fs::filesystem_error("cannot swap the new app in", staged, install_location,
                                       error);
        }
    }
    swap_with_journal(staged, install_location);
}

// Moves the installed bundle to `previous`, then `staged` into the free place. The name of
// `previous` is the staged name plus a suffix, so the one name in the journal is enough to derive
// both.
void bundle_installer::swap_with_journal(const fs::path& staged, const fs::path& install_location) {
    const fs::path journal = update_leftovers::journal_of(install_location);
    const fs::path previous = staged.string() + update_leftovers::PREVIOUS_SUFFIX;
    // Written before the first rename, because between the two renames nothing lies at the install
    // location and a crash there must leave a record.
    write_file_atomically(journal, staged.filename().string() + "\n");
    if (::rename(install_location.c_str(), previous.c_str()) != 0) {
        const std::error_code error = last_error();
        // The installed app has not moved, so there is nothing to recover and the journal can go.
        fs::remove(journal);
        throw fs::filesystem_error("cannot move the installed app aside", install_location, error);
    }
    if (::rename(staged.c_str(), install_location.c_str()) != 0) {
        const std::error_code error = last_error();
        // Tries to undo the first rename; if that works, the old app is back and only the second
        // rename's error is reported.
        if (::rename(previous.c_str(), install_location.c_str()) != 0) {
            // The journal stays: the next start puts a bundle back in place.
            throw std::runtime_error(fs::filesystem_error("cannot move the new app into place",
                                                          staged, install_location, error)
                                         .what() +
                                     std::string("; the previous app is kept at ") +
                                     previous.string());
        }
        fs::remove(journal);
        throw fs::filesystem_error("cannot move the new app into place", staged, install_location,
                                   error);
    }
    // The journal goes before the old bundle, so a crash during the deletion cannot leave a
    // journal beside a half-deleted bundle.
    fs::remove(journal);
    remove_quietly(previous);
}

void bundle_installer::install_as_admin(const fs::path& new_bundle,
                                        const fs::path& install_location) {
    const privileged_outcome outcome = admin.replace_bundle(new_bundle, install_location);
    // Removed whether or not the replacement was done, since the caller returns without cleaning
    // up on this route.
    remove_quietly(new_bundle);
    if (outcome != privileged_outcome::done) {
        throw std::runtime_error(move_failed_text);
    }
}

}  // namespace host
