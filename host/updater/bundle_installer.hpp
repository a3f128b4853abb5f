#pragma once

#include <filesystem>

#include "host/updater/privileged_mover.hpp"

namespace host {

// Replaces the installed application bundle with a freshly unpacked and checked one so that a
// crash at any moment leaves a complete bundle at the install location, at once or after the
// next start's recovery (update_leftovers::recover): the new bundle is swapped with the old one
// in one step and the old one then removed; where the file system cannot swap, a journal beside
// the bundle covers the two renames. When the bundle's folder cannot be written, the whole
// replacement is one command run by `admin` with administrator rights.
class bundle_installer {
public:
    // How the bundles change places; `exchange` falls back to `journal` where it is unsupported.
    enum class swap_method { exchange, journal };

    explicit bundle_installer(privileged_mover& administrator,
                              swap_method method = swap_method::exchange)
        : admin(administrator), swap(method) {}

    // Puts `new_bundle` (a folder on the same file system as `install_location`, removed by this
    // call whatever its outcome) at `install_location`, makes its top folder 0755 and updates
    // its modification time. Throws std::runtime_error with the reason; "Failed to move the new
    // app into place" when administrator rights were needed and refused or the move failed.
    void install(const std::filesystem::path& new_bundle,
                 const std::filesystem::path& install_location);

private:
    void swap_in(const std::filesystem::path& staged,
                 const std::filesystem::path& install_location);
    void swap_with_journal(const std::filesystem::path& staged,
                           const std::filesystem::path& install_location);
    void install_as_admin(const std::filesystem::path& new_bundle,
                          const std::filesystem::path& install_location);

    privileged_mover& admin;
    swap_method swap;
};

}  // namespace host
