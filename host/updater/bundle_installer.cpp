#include "host/updater/bundle_installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

const std::string move_failed_text = "Failed to move the new app into place";

bool is_permission_denied(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Makes a private folder next to `bundle` to hold it while the new one is moved in.
std::error_code make_backup_folder(const fs::path& bundle, fs::path& folder) {
    std::string pattern =
        (bundle.parent_path() / ("." + bundle.filename().string() + ".backup-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {errno, std::generic_category()};
    }
    folder = pattern;
    return {};
}

// A name next to `bundle` that nothing uses yet, for the old bundle while an administrator
// replaces it.
fs::path unused_sibling(const fs::path& bundle) {
    std::random_device random;
    for (;;) {
        const fs::path candidate = bundle.parent_path() / ("." + bundle.filename().string() +
                                                           ".backup-" + std::to_string(random()));
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate;
        }
    }
}

// Sets the bundle's access and modification times to now, so the system notices the change.
void touch(const fs::path& bundle) {
    ::utimensat(AT_FDCWD, bundle.c_str(), nullptr, 0);
}

}  // namespace

void bundle_installer::install(const fs::path& new_bundle, const fs::path& install_location) {
    static std::mutex installing;
    const std::lock_guard lock(installing);

    std::error_code error;
    fs::permissions(new_bundle, fs::perms(0755), fs::perm_options::replace, error);
    if (error) {
        remove_quietly(new_bundle);
        throw fs::filesystem_error("cannot open up the new app", new_bundle, error);
    }
    fs::path backup_folder;
    error = make_backup_folder(install_location, backup_folder);
    if (!error) {
        fs::rename(install_location, backup_folder / "current_app", error);
        if (error) {
            remove_quietly(backup_folder);
        }
    }
    if (!error) {
        install_as_user(new_bundle, install_location, backup_folder);
    } else if (is_permission_denied(error)) {
        install_as_admin(new_bundle, install_location);
    } else {
        remove_quietly(new_bundle);
        throw fs::filesystem_error("cannot move the installed app aside", install_location, error);
    }
    touch(install_location);
}

void bundle_installer::install_as_user(const fs::path& new_bundle, const fs::path& install_location,
                                       const fs::path& backup_folder) {
    const fs::path old_bundle = backup_folder / "current_app";
    std::error_code error;
    fs::rename(new_bundle, install_location, error);
    if (!error) {
        remove_quietly(backup_folder);
        return;
    }
    remove_quietly(new_bundle);
    std::error_code restore_error;
    fs::rename(old_bundle, install_location, restore_error);
    if (restore_error) {
        throw std::runtime_error(fs::filesystem_error("cannot move the new app into place",
                                                      new_bundle, install_location, error)
                                     .what() +
                                 std::string("; the previous app is kept at ") +
                                 old_bundle.string());
    }
    remove_quietly(backup_folder);
    throw fs::filesystem_error("cannot move the new app into place", new_bundle, install_location,
                               error);
}

void bundle_installer::install_as_admin(const fs::path& new_bundle,
                                        const fs::path& install_location) {
    const fs::path old_bundle = unused_sibling(install_location);
    if (admin.move(install_location, old_bundle) != privileged_outcome::done) {
        remove_quietly(new_bundle);
        throw std::runtime_error(move_failed_text);
    }
    if (admin.move(new_bundle, install_location) != privileged_outcome::done) {
        remove_quietly(new_bundle);
        if (admin.move(old_bundle, install_location) != privileged_outcome::done) {
            throw std::runtime_error(move_failed_text + "; the previous app is kept at " +
                                     old_bundle.string());
        }
        throw std::runtime_error(move_failed_text);
    }
    // The new app is in place; a backup that cannot be removed only takes up space.
    admin.remove_all(old_bundle);
}

}  // namespace host
