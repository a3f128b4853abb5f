#include "engine/scene/tiled_pixels.hpp"

#include <gtest/gtest.h>

#include <random>

namespace engine {
namespace {

constexpr int TILE = TiledPixels::TILE_SIZE;
constexpr std::size_t TILE_BYTES = TILE * TILE * 4;

// A picture stored row by row, `stride` pixels apart (wider than the picture, as a surface's
// rows may be).
struct Pixels {
    int width, height;
    std::ptrdiff_t stride;
    std::vector<std::uint32_t> data;

    Pixels(int w, int h) : width(w), height(h), stride(w + 3), data(stride * h, 0xDEADBEEF) {}
    std::uint32_t& at(int x, int y) { return data[y * stride + x]; }
    TiledPixels tiled() const { return TiledPixels(data.data(), width, height, stride); }
};

// Tile by tile, one of: transparent, one of two shared patterns, or noise of its own; every
// pixel premultiplied with any alpha.
Pixels mixedPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Pixels p(width, height);
    for (int ty = 0; ty < height; ty += TILE) {
        for (int tx = 0; tx < width; tx += TILE) {
            const int kind = int(random() % 4);
            for (int y = ty; y < std::min(ty + TILE, height); ++y) {
                for (int x = tx; x < std::min(tx + TILE, width); ++x) {
                    const std::uint32_t shared = 0x80402010u + std::uint32_t(kind * (x - tx + y));
                    p.at(x, y) = kind == 0 ? 0u : kind == 3 ? std::uint32_t(random()) : shared;
                }
            }
        }
    }
    return p;
}

TEST(TiledPixelsTest, EveryRectangleReadsBackThePicturesPixels) {
    const std::vector<std::pair<int, int>> sizes{{1, 1}, {16, 16}, {17, 5}, {40, 33}, {100, 7}};
    std::mt19937 random(7);
    for (const auto& [width, height] : sizes) {
        const Pixels original = mixedPicture(width, height, unsigned(width * 131 + height));
        const TiledPixels tiled = original.tiled();
        EXPECT_EQ(tiled.width(), width);
        EXPECT_EQ(tiled.height(), height);
        for (int i = 0; i < 40; ++i) {
            // The whole picture first, then rectangles anywhere inside it.
            const int x = i == 0 ? 0 : int(random() % width);
            const int y = i == 0 ? 0 : int(random() % height);
            const int w = i == 0 ? width : 1 + int(random() % (width - x));
            const int h = i == 0 ? height : 1 + int(random() % (height - y));
            const std::ptrdiff_t stride = w + 2;
            std::vector<std::uint32_t> out(stride * h, 0x12345678);
            tiled.copyRect(x, y, w, h, out.data(), stride);
            int differing = 0;
            for (int row = 0; row < h; ++row) {
                for (int column = 0; column < w; ++column) {
                    differing += out[row * stride + column] !=
                                 original.data[(y + row) * original.stride + x + column];
                }
                // Nothing written past the rectangle's rows.
                differing += out[row * stride + w] != 0x12345678;
            }
            EXPECT_EQ(differing, 0)
                << width << "x" << height << " at " << x << "," << y << " " << w << "x" << h;
        }
    }
}

TEST(TiledPixelsTest, EqualTilesAreKeptOnceAndTransparentOnesNotAtAll) {
    // 5 × 3 tile places, the last column and row cut short.
    const int width = 4 * TILE + 3;
    const int height = 2 * TILE + 9;
    const std::size_t index = 5 * 3 * 4;
    struct Case {
        const char* name;
        std::function<std::uint32_t(int, int)> pixel;
        std::size_t tilesKept;
    };
    const std::vector<Case> cases{
        {"transparent", [](int, int) { return 0u; }, 0},
        // The short edge tiles are padded, so they differ from the full ones.
        {"one colour", [](int, int) { return 0xFF336699u; }, 4},
        {"a repeated pattern",
         [](int x, int y) { return 0xFF000000u | (x % TILE) << 8 | y % TILE; }, 4},
        {"one pixel apart",
         [](int x, int y) { return x == 5 && y == 5 ? 0xFF000001u : 0xFF000000u; }, 5},
        {"all different", [](int x, int y) { return 0xFF000000u | x << 8 | y; }, 15},
    };
    for (const Case& c : cases) {
        Pixels p(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                p.at(x, y) = c.pixel(x, y);
            }
        }
        EXPECT_EQ(p.tiled().bytesHeld(), index + c.tilesKept * TILE_BYTES) << c.name;
    }
}

}  // namespace
}  // namespace engine
