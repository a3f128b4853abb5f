#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_entry.hpp"
#include "engine/assets/asset_table.hpp"

namespace game::testing {

// Content for tests: files kept in memory, Brotli-packed like the embedded table, so that a
// test supplies exactly the strips and tag files whose rules it checks. The start page is
// always there, as in the real content.
class MemoryAssets {
public:
    MemoryAssets();

    // `path` as the table names it: "/assets/…".
    MemoryAssets& add(const std::string& path, std::string_view body);
    MemoryAssets& add(const std::string& path, const std::vector<std::byte>& body);
    // A transparent PNG of the given size.
    MemoryAssets& addPicture(const std::string& path, int width, int height);

    // The table over everything added so far; adding afterwards needs a new call.
    const engine::AssetTable& table();

private:
    struct File {
        std::string path;
        std::string packed;
        std::size_t size;
    };

    std::list<File> files;
    std::vector<engine::AssetEntry> entries;
    std::unique_ptr<engine::AssetTable> built;
};

}  // namespace game::testing
