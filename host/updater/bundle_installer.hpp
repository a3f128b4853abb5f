#pragma once

#include <filesystem>

#include "host/updater/privileged_mover.hpp"

namespace host {

// Replaces the installed application bundle with a freshly unpacked one without ever losing the
// old one: the old bundle is moved aside, the new one is moved into its place, and only then is
// the old one removed; if the new one cannot be put in place, the old one is moved back. When the
// bundle's folder cannot be written, the moves are done by `admin` with administrator rights.
// One installation runs at a time in the process.
class bundle_installer {
public:
    explicit bundle_installer(privileged_mover& administrator) : admin(administrator) {}

    // Puts `new_bundle` (a folder on the same file system as `install_location`, removed by this
    // call whatever its outcome) at `install_location`, makes its top folder 0755 and updates
    // its modification time. Throws std::runtime_error with the reason; "Failed to move the new
    // app into place" when administrator rights were needed and refused or the moves failed.
    void install(const std::filesystem::path& new_bundle,
                 const std::filesystem::path& install_location);

private:
    void install_as_user(const std::filesystem::path& new_bundle,
                         const std::filesystem::path& install_location,
                         const std::filesystem::path& backup_folder);
    void install_as_admin(const std::filesystem::path& new_bundle,
                          const std::filesystem::path& install_location);

    privileged_mover& admin;
};

}  // namespace host
