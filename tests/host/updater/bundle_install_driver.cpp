// bundle_install_driver ROOT exchange|journal loop|once|recover: the installation as the game
// does it, for the kill tests. ROOT holds Apps/Korvan.app (installed) and the bundles v1 and v2.
// "recover" does what the next start does and ends; "once" installs the other version once;
// "loop" recovers, then installs v1 and v2 in turn until it is killed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/updater/bundle_installer.hpp"
#include "host/updater/folder_lock.hpp"
#include "host/updater/update_leftovers.hpp"

namespace {

namespace fs = std::filesystem;

// Never asked: the folder is writable.
class no_admin final : public host::privileged_mover {
public:
    host::privileged_outcome replace_bundle(const fs::path&, const fs::path&) override {
        return host::privileged_outcome::failed;
    }
};

std::string installed_version(const fs::path& bundle) {
    std::ifstream file(bundle / "Contents" / "version");
    std::string version;
    std::getline(file, version);
    return version;
}

// Unpacks (here: copies) the other version beside the bundle and puts it in place.
void install_other_version(const fs::path& root, const fs::path& bundle,
                           host::bundle_installer& installer) {
    const std::string next = installed_version(bundle) == "v1" ? "v2" : "v1";
    std::string pattern =
        (bundle.parent_path() / (host::update_leftovers::FOLDER_PREFIX + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    const fs::path unpacked = pattern;
    const host::folder_lock in_use(unpacked, host::folder_lock::wait::no);
    fs::copy(root / next, unpacked, fs::copy_options::recursive);
    installer.install(unpacked, bundle);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROOT exchange|journal loop|once|recover\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path bundle = root / "Apps" / "Korvan.app";
    const std::string mode = argv[3];
    no_admin admin;
    host::bundle_installer installer(admin, std::string(argv[2]) == "journal"
                                                ? host::bundle_installer::swap_method::journal
                                                : host::bundle_installer::swap_method::exchange);
    try {
        if (mode != "once") {
            host::update_leftovers::recover(bundle);
        }
        if (mode == "once") {
            install_other_version(root, bundle, installer);
        }
        while (mode == "loop") {
            install_other_version(root, bundle, installer);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bundle_install_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
