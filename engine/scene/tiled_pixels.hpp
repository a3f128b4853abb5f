#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A picture's pixels (premultiplied ARGB32) held as square tiles, each distinct tile once: a
// strip whose frames repeat much of each other, or leave much of themselves transparent, takes
// a fraction of its size. Fully transparent tiles take no pixels at all.
class TiledPixels {
public:
    static constexpr int TILE_SIZE = 16;

    // Copies a width × height picture whose rows lie `stride` pixels apart.
    TiledPixels(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);

    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the pixels of the rectangle (x, y, w, h), which lies inside the picture, to rows
    // `stride` pixels apart.
    void copyRect(int x, int y, int w, int h, std::uint32_t* out, std::ptrdiff_t stride) const;
    // The memory the tiles and their index take.
    std::size_t bytesHeld() const;

private:
    static constexpr int TILE_PIXELS = TILE_SIZE * TILE_SIZE;
    // The index's mark for a fully transparent tile; others hold their tile's number plus one.
    static constexpr std::uint32_t TRANSPARENT = 0;

    int width_;
    int height_;
    int columns_;
    // The distinct tiles one after another, rows of TILE_SIZE pixels; tiles at the right and
    // bottom edges are padded with transparent pixels.
    std::vector<std::uint32_t> tiles_;
    // For each tile place, row by row, which tile shows there.
    std::vector<std::uint32_t> index_;
};

}  // namespace engine
