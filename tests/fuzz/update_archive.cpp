// An update archive unpacked as the updater does it, into a fresh folder per input. Nothing may
// land beside that folder or above it, and a successful unpack holds no link leading out of it.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/updater/archive_extractor.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/host/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using fuzzing::require;

// The unpacking folder sits two levels down in a folder of its own, so that an entry climbing
// out of it by one or two levels lands somewhere this check looks.
struct sandbox {
    host::temp_folder outer;
    fs::path middle = outer.path() / "middle";
    fs::path destination = middle / "bundle";
};

bool holds_only(const fs::path& folder, const fs::path& child) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() != child) {
            return false;
        }
    }
    return true;
}

// A link the system cannot follow (a loop) leads nowhere, outside included.
bool leads_inside(const fs::path& link, const fs::path& root) {
    std::error_code unfollowable;
    const fs::path target =
        fs::weakly_canonical(link.parent_path() / fs::read_symlink(link), unfollowable);
    if (unfollowable) {
        return true;
    }
    const auto [end, ignored] =
        std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return end == root.end();
}

// Archives may make folders that their owner cannot enter or change; they are opened up so
// that the folder can be removed.
void open_up(const fs::path& root) {
    ::chmod(root.c_str(), 0700);
    for (auto item = fs::recursive_directory_iterator(root); item != fs::end(item); ++item) {
        if (item->is_directory() && !item->is_symlink()) {
            ::chmod(item->path().c_str(), 0700);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sandbox box;
    fs::create_directories(box.destination);
    const fs::path root = fs::canonical(box.destination);
    bool unpacked = true;
    try {
        host::extract_update_archive(fuzzing::as_text(data, size), root);
    } catch (const std::runtime_error&) {
        unpacked = false;
    }
    require(holds_only(box.outer.path(), box.middle) && holds_only(box.middle, box.destination),
            "nothing is unpacked outside the destination folder");
    open_up(root);
    if (unpacked) {
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            if (item.is_symlink()) {
                require(leads_inside(item.path(), root),
                        "an unpacked link leads inside the destination folder");
            }
        }
    }
    fs::remove_all(box.destination);
    return 0;
}
