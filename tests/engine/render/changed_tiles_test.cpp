/*
 * Changes chosen pixels in a copy of a picture and checks which boxes changedTiles reports, using
 * a table of pixels and expected boxes.
 */
#include "engine/render/changed_tiles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Two 20 × 19 pictures, the second with the given pixels changed: tiles are cut at x 16 and
// y 16.
std::vector<PixelArea> differences(const std::vector<std::pair<int, int>>& changed) {
    constexpr int WIDTH = 20;
    constexpr int HEIGHT = 19;
    const std::vector<std::uint32_t> before(WIDTH * HEIGHT, 0xFF102030u);
    std::vector<std::uint32_t> after = before;
    for (const auto& [x, y] : changed) {
        // Only the top byte differs, so a comparison that ignored it would miss the change.
        after[std::size_t(y * WIDTH + x)] = 0x80102030u;
    }
    return changedTiles(reinterpret_cast<const std::uint8_t*>(before.data()), WIDTH * 4,
                        reinterpret_cast<const std::uint8_t*>(after.data()), WIDTH * 4, WIDTH,
                        HEIGHT);
}

TEST(ChangedTilesTest, DifferencesAreBoxedInWholeTiles) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed;
        std::vector<PixelArea> boxes;
    };
    // Pixel 9, 3 falls in the tile starting at 8, 0, while the corner tile at 16, 16 is cut to 4 ×
    // 3. Neighbours in a row join, and runs stack only when their extents match: in the last case,
    // one joint box would include the unchanged tile at 8, 8.
    const std::vector<Case> cases{
        {"nothing", {}, {}},
        {"one pixel", {{9, 3}}, {{8, 0, 8, 8}}},
        {"in the cut tiles at the corner", {{19, 18}}, {{16, 16, 4, 3}}},
        {"two tiles side by side", {{0, 0}, {8, 7}}, {{0, 0, 16, 8}}},
        {"a column of tiles", {{3, 1}, {4, 9}, {5, 17}}, {{0, 0, 8, 19}}},
        {"two tiles apart in a row", {{0, 0}, {17, 0}}, {{0, 0, 8, 8}, {16, 0, 4, 8}}},
        {"runs of other widths one above the other",
         {{0, 0}, {8, 0}, {0, 8}},
         {{0, 0, 16, 8}, {0, 8, 8, 8}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(differences(c.changed), c.boxes) << c.name;
    }
}

}  // namespace
}  // namespace engine
