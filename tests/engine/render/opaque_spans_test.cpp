/*
 * Builds one small picture with two gaps in its opacity and asks a single lookup made from it
 * about areas that touch the gaps, pass beside them or leave the picture.
 */
#include "engine/render/opaque_spans.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace engine {
namespace {

// A 10 × 4 picture, opaque but for a translucent pixel at (4, 1) and a clear column at x 7.
std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> pixels(10 * 4, 0xFF203040u);
    pixels[1 * 10 + 4] = 0x80102030u;
    for (int y = 0; y < 4; ++y) {
        pixels[std::size_t(y) * 10 + 7] = 0;
    }
    return pixels;
}

TEST(OpaqueSpansTest, AnAreaIsCoveredWhenEachOfItsPixelsIsOpaque) {
    const std::vector<std::uint32_t> pixels = picture();
    // The last argument is the row length in bytes: 10 pixels of 4 bytes make 40.
    const OpaqueSpans spans(reinterpret_cast<const std::uint8_t*>(pixels.data()), 10, 4, 40);
    // Areas exclude their right and bottom ends: {0, 2, 7, 2} stops at x 6, while {3, 0, 2, 2}
    // takes in (4, 1). An empty area holds no pixel that could fail, so it counts as covered.
    const std::vector<std::tuple<const char*, PixelArea, bool>> cases{
        {"left of the clear column", {0, 2, 7, 2}, true},
        {"right of it, to the edge", {8, 0, 2, 4}, true},
        {"reaching into it", {5, 2, 3, 1}, false},
        {"over the translucent pixel", {3, 0, 2, 2}, false},
        {"beside the translucent pixel", {5, 1, 2, 1}, true},
        {"past the right edge", {8, 0, 3, 1}, false},
        {"above the top", {0, -1, 2, 2}, false},
        {"below the bottom", {0, 3, 2, 2}, false},
        {"empty", {3, 1, 0, 0}, true},
    };
    for (const auto& [name, area, covered] : cases) {
        EXPECT_EQ(spans.covers(area), covered) << name;
    }
}

}  // namespace
}  // namespace engine
