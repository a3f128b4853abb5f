#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_entry.hpp"
#include "engine/assets/asset_table.hpp"

namespace engine::testing {

// A content table holding short sounds, packed as the embedded table is.
class SoundTable {
public:
    // A mono 16-bit WAV of a 440 Hz tone lasting `ms`.
    static std::string toneWav(int ms);

    // `path` as the table names it: "/assets/…".
    SoundTable& add(const std::string& path, const std::string& body);
    // The table over everything added; call it once, after the last `add`.
    const AssetTable& table();

private:
    struct File {
        std::string path;
        std::string packed;
        std::size_t size;
    };
    std::list<File> files;
    std::vector<AssetEntry> entries;
    std::optional<AssetTable> built;
};

}  // namespace engine::testing
