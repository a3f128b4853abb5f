/*
 * Finds where two pictures differ by comparing them one row of tiles at a time. Each row's changed
 * tiles are marked first, then gathered into runs, which either lengthen a box from the row above
 * or start a new one. The boxes never overlap, and equal pictures give none.
 */
#include "engine/render/changed_tiles.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr int TILE = 8;

}  // namespace

std::vector<PixelArea> changedTiles(const std::uint8_t* before, int beforeStride,
                                    const std::uint8_t* after, int afterStride, int width,
                                    int height) {
    std::vector<PixelArea> boxes;
    // Rounded up so that a cut tile counts: a width of 20 gives 3 columns, the last 4 pixels wide.
    const int columns = (width + TILE - 1) / TILE;
    std::vector<bool> changed(std::size_t(std::max(columns, 0)));
    for (int top = 0; top < height; top += TILE) {
        const int rows = std::min(TILE, height - top);
        std::fill(changed.begin(), changed.end(), false);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* a = before + std::ptrdiff_t(y) * beforeStride;
            const std::uint8_t* b = after + std::ptrdiff_t(y) * afterStride;
            for (int column = 0; column < columns; ++column) {
                const int x = column * TILE;
                // Four bytes a pixel, stopping at the picture's edge, so padding at the end of a
                // row is never compared.
                const std::size_t bytes = std::size_t(std::min(TILE, width - x)) * 4;
                if (!changed[std::size_t(column)] &&
                    std::memcmp(a + x * 4, b + x * 4, bytes) != 0) {
                    changed[std::size_t(column)] = true;
                }
            }
        }
        // Boxes from here on belong to this row of tiles; the search below looks only at earlier
        // ones.
        const std::size_t rowFirst = boxes.size();
        for (int column = 0; column < columns;) {
            if (!changed[std::size_t(column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && changed[std::size_t(column)]) {
                ++column;
            }
            // With columns 1 and 2 changed in a width of 20, the run starts at 8 and is min(24,
            // 20) - 8 = 12 wide.
            const PixelArea run{first * TILE, top, std::min(column * TILE, width) - first * TILE,
                                rows};
            // A box ending right above with the same columns grows downwards.
            const auto above = std::find_if(boxes.begin(), boxes.begin() + std::ptrdiff_t(rowFirst),
                                            [&run](const PixelArea& box) {
                                                // The bottom must meet this row's top: a box that
                                                // stopped growing earlier has an unchanged gap below
                                                // it and stays closed.
                                                return box.x == run.x && box.width == run.width &&
                                                       box.bottom() == run.y;
                                            });
            if (above != boxes.begin() + std::ptrdiff_t(rowFirst)) {
                above->height += rows;
            } else {
                boxes.push_back(run);
            }
        }
    }
    return boxes;
}

}  // namespace engine
