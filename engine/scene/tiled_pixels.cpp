/*
 * Cuts a picture into square tiles, stores each distinct one once, and copies rectangles back out
 * of them. The constructor fills an index with one number per tile place: 0 for a fully
 * transparent tile, otherwise the stored tile's number counted from 1. copyRect() follows that
 * index to the pixels, so both sides must agree on the offset of one.
 */
#include "engine/scene/tiled_pixels.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace {

constexpr int TILE_SIZE = TiledPixels::TILE_SIZE;
using Tile = std::array<std::uint32_t, TILE_SIZE * TILE_SIZE>;

// The tile at (column, row) of the picture, transparent where it reaches past the picture.
void cutTile(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int column,
             int row, Tile& tile) {
    // The caller reuses one tile for the whole picture, so this clears the previous pixels. It
    // also makes the padding of edge tiles the same each time, which lets equal ones match.
    tile.fill(0);
    const int left = column * TILE_SIZE;
    const int top = row * TILE_SIZE;
    // In a picture 40 wide, column 2 starts at 32 and takes 8 pixels; the other 8 of each row stay
    // transparent.
    const int w = std::min(TILE_SIZE, width - left);
    const int h = std::min(TILE_SIZE, height - top);
    for (int y = 0; y < h; ++y) {
        std::memcpy(&tile[std::size_t(y) * TILE_SIZE], pixels + (top + y) * stride + left,
                    std::size_t(w) * sizeof(std::uint32_t));
    }
}

std::size_t hashOf(const Tile& tile) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(tile.data()), sizeof tile));
}

}  // namespace

TiledPixels::TiledPixels(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
    : width_(width), height_(height), columns_((width + TILE_SIZE - 1) / TILE_SIZE) {
    // Rounded up, so a height of 40 gives 3 rows, the last one partly padding.
    const int rows = (height + TILE_SIZE - 1) / TILE_SIZE;
    index_.reserve(std::size_t(columns_) * rows);
    // The tiles kept so far by the hash of their pixels; equal hashes are told apart by the
    // pixels themselves.
    std::unordered_multimap<std::size_t, std::uint32_t> kept;
    Tile tile;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns_; ++column) {
            cutTile(pixels, width, height, stride, column, row, tile);
            if (std::all_of(tile.begin(), tile.end(), [](std::uint32_t p) { return p == 0; })) {
                index_.push_back(TRANSPARENT);
                continue;
            }
            const std::size_t hash = hashOf(tile);
            const auto [first, last] = kept.equal_range(hash);
            const auto same = std::find_if(first, last, [&](const auto& entry) {
                // Numbers count from 1, so tile 3 starts at pixel 2 * 256 = 512.
                return std::equal(tile.begin(), tile.end(),
                                  tiles_.begin() + std::ptrdiff_t(entry.second - 1) * TILE_PIXELS);
            });
            if (same != last) {
                index_.push_back(same->second);
                continue;
            }
            tiles_.insert(tiles_.end(), tile.begin(), tile.end());
            // Taken after the insertion: the first tile gives 256 / 256 = 1, which keeps 0 free
            // for transparent places.
            const auto number = std::uint32_t(tiles_.size() / TILE_PIXELS);
            kept.emplace(hash, number);
            index_.push_back(number);
        }
    }
    // Growth can leave spare capacity, which bytesHeld() would count.
    tiles_.shrink_to_fit();
}

// The rectangle is not checked here: one reaching outside the picture would index past the tiles.
// Only w pixels of each target row are written; the rest of the stride is left alone.
void TiledPixels::copyRect(int x, int y, int w, int h, std::uint32_t* out,
                           std::ptrdiff_t stride) const {
    for (int row = 0; row < h; ++row) {
        const int sourceY = y + row;
        const std::uint32_t* indexRow = &index_[std::size_t(sourceY / TILE_SIZE) * columns_];
        const int withinY = sourceY % TILE_SIZE;
        std::uint32_t* target = out + row * stride;
        // Run by run, each run lying in one tile.
        for (int done = 0; done < w;) {
            const int sourceX = x + done;
            const int withinX = sourceX % TILE_SIZE;
            // With x = 10 and w = 30 the runs are 6, 16 and 8 pixels: up to the tile's edge, a
            // whole tile, then what remains.
            const int run = std::min(TILE_SIZE - withinX, w - done);
            const std::uint32_t number = indexRow[sourceX / TILE_SIZE];
            if (number == TRANSPARENT) {
                // Zeros are written rather than skipped, so old pixels in the target do not show
                // through.
                std::fill_n(target + done, run, 0u);
            } else {
                std::memcpy(target + done,
                            &tiles_[std::size_t(number - 1) * TILE_PIXELS +
                                    std::size_t(withinY) * TILE_SIZE + std::size_t(withinX)],
                            std::size_t(run) * sizeof(std::uint32_t));
            }
            done += run;
        }
    }
}

std::size_t TiledPixels::bytesHeld() const {
    return tiles_.capacity() * sizeof(std::uint32_t) + index_.capacity() * sizeof(std::uint32_t);
}

}  // namespace engine
