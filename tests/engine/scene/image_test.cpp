/*
 * Checks decoding a PNG into an image and cutting rectangles out of it. Pictures are generated
 * from a colour function, encoded in memory and decoded; the cuts are painted with cairo and
 * compared pixel by pixel with that same function. Passing a threshold of 0 to the decoder sends
 * even small pictures through tiled storage, so both ways of keeping pixels face the same
 * expectations. A surface returned by a cut is released by the caller.
 */
#include "engine/scene/image.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/engine/scene/png_fixture.hpp"

namespace engine {
namespace {

TEST(ImageTest, DecodesSizeOfAPng) {
    const auto png = testing::makePng(7, 3, [](int, int) { return 0xFF112233u; });
    const Image::Decoded decoded = Image::decodePng(png);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(decoded.image->width(), 7);
    EXPECT_EQ(decoded.image->height(), 3);
    EXPECT_TRUE(decoded.error.empty());
}

TEST(ImageTest, MissingOrBrokenDataIsAnErrorValue) {
    const auto png = testing::makePng(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    const std::vector<std::byte> truncated(png.begin(), png.begin() + png.size() / 2);
    const std::vector<std::byte> garbage(64, std::byte{0x42});
    // Empty, cut short and not a PNG at all: each gives a null image together with a message, so
    // callers test the result instead of catching an exception.
    for (const auto& bytes : {std::vector<std::byte>{}, truncated, garbage}) {
        const Image::Decoded decoded = Image::decodePng(bytes);
        EXPECT_FALSE(decoded.image);
        EXPECT_FALSE(decoded.error.empty());
    }
}

TEST(ImageTest, LargeImagesAreKeptAsTiles) {
    // Only the stripes' two tiles are kept of the large picture.
    const auto stripes = [](int x, int) { return x % 32 < 16 ? 0xFF0000FFu : 0xFFFF0000u; };
    const auto large = Image::decodePng(testing::makePng(640, 480, stripes)).image;
    ASSERT_TRUE(large);
    // Kept whole, the picture would take 640 × 480 × 4 = 1,228,800 bytes. The limit is a twentieth
    // of that, 61,440, which leaves room for bookkeeping besides the repeated tiles.
    EXPECT_LT(large->bytesHeld(), 640u * 480 * 4 / 20);
    const auto small = Image::decodePng(testing::makePng(64, 48, stripes)).image;
    ASSERT_TRUE(small);
    EXPECT_EQ(small->bytesHeld(), 64u * 48 * 4);
}

// Both ways of keeping the pixels: whole, and as tiles.
const std::vector<std::pair<const char*, long>> STORAGES{{"whole", Image::TILED_ABOVE_PIXELS},
                                                         {"tiles", 0}};

// The pixels a cut shows when painted at its origin over a w × h surface, as a picture is.
std::vector<std::uint32_t> shown(cairo_surface_t* cut, int w, int h) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, cut, 0, 0);
    // Past its edge a padded cut repeats its border pixels. A cut that stops short of the
    // rectangle would thus smear colour where transparency is expected, and the comparison would
    // notice.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Replaces the target's pixels, alpha included, instead of blending over them, so the values
    // read back are those of the cut.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before its memory is read directly. Rows are then found by
    // stride, which may be wider than the pixels in them.
    cairo_surface_flush(target);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target));
        pixels.insert(pixels.end(), row, row + w);
    }
    cairo_surface_destroy(target);
    return pixels;
}

TEST(ImageTest, CutShowsTheRectanglesWholePixelsTransparentBeyondTheImage) {
    // 37 × 21, every pixel a colour of its own but for a transparent corner.
    auto colour = [](int x, int y) {
        // Column goes into green and row into blue, so a pixel taken from the wrong place shows:
        // (5, 3) is 0xFF000503.
        return x < 5 && y < 3 ? 0u : 0xFF000000u | std::uint32_t(x) << 8 | std::uint32_t(y);
    };
    const auto png = testing::makePng(37, 21, colour);
    const std::vector<Rect> rects{{0, 0, 37, 21},     {3, 2, 16, 16},  {30, 15, 10, 10},
                                  {-3, -2, 8, 6},     {-9, 0, 50, 21}, {36, 20, 5, 5},
                                  {1.5, 0.5, 4.25, 3}};
    for (const auto& [storage, tiledAbove] : STORAGES) {
        const auto image = Image::decodePng(png, tiledAbove).image;
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->width() == 37 && image->height() == 21) << storage;
        for (const Rect& r : rects) {
            // Only pixels lying wholly inside the rectangle count. For x 1.5 and width 4.25 the
            // right edge is 5.75, so left is 2, the end is 5 and w is 3; for y 0.5 and height 3,
            // top is 1 and h is 2.
            const int left = int(std::ceil(r.x));
            const int top = int(std::ceil(r.y));
            const int w = int(std::floor(r.right())) - left;
            const int h = int(std::floor(r.bottom())) - top;
            const auto differing = [&](cairo_surface_t* cut) {
                const std::vector<std::uint32_t> pixels = shown(cut, w, h);
                int count = 0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const int ix = left + x;
                        const int iy = top + y;
                        const bool inside = ix >= 0 && iy >= 0 && ix < 37 && iy < 21;
                        count += pixels[y * w + x] != (inside ? colour(ix, iy) : 0u);
                    }
                }
                return count;
            };
            cairo_surface_t* cut = image->cut(r);
            ASSERT_NE(cut, nullptr);
            EXPECT_EQ(differing(cut), 0)
                << storage << " " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            // A copy that no one else holds is cut into again, whatever it held before.
            const bool copy = cairo_surface_get_reference_count(cut) == 1 &&
                              cairo_image_surface_get_data(cut) != nullptr;
            if (copy) {
                // Direct writes to a cairo surface need a flush before and a mark_dirty after. The
                // filler makes any leftover visible, above all in margins that must come out
                // transparent.
                cairo_surface_flush(cut);
                std::memset(cairo_image_surface_get_data(cut), 0x7F,
                            std::size_t(cairo_image_surface_get_stride(cut)) *
                                std::size_t(cairo_image_surface_get_height(cut)));
                cairo_surface_mark_dirty(cut);
            }
            cairo_surface_t* again = image->cut(r, cut);
            if (copy) {
                EXPECT_EQ(again, cut) << storage << " " << r.x << "," << r.y;
            }
            EXPECT_EQ(differing(again), 0) << storage << " again " << r.x << "," << r.y;
            // Each successful cut hands out a reference of its own, even when it returns the
            // surface it was given, so both are released.
            cairo_surface_destroy(again);
            cairo_surface_destroy(cut);
        }
    }
}

TEST(ImageTest, CutWithoutAWholePixelOfTheImageIsNothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto png = testing::makePng(20, 20, [](int, int) { return 0xFFFFFFFFu; });
    for (const auto& [storage, tiledAbove] : STORAGES) {
        const auto image = Image::decodePng(png, tiledAbove).image;
        // In order: no width; 2.2 to 2.9, which holds no whole pixel; a position that is not a
        // number; right of the 20 pixel image; and wholly above it.
        for (const Rect& r : {Rect{2, 2, 0, 5}, Rect{2.2, 2, 0.7, 5}, Rect{nan, 0, 4, 4},
                              Rect{25, 0, 4, 4}, Rect{0, -30, 4, 4}}) {
            EXPECT_EQ(image->cut(r), nullptr) << storage << " " << r.x << "," << r.y;
        }
    }
}

TEST(ImageTest, TilesKeepWhetherTheImageIsOpaque) {
    // A single pixel just short of full alpha, in the very last corner, is enough to make the
    // image not opaque.
    for (const std::uint32_t corner : {0xFFFFFFFFu, 0xFEFFFFFFu}) {
        const auto png = testing::makePng(
            40, 40, [&](int x, int y) { return x == 39 && y == 39 ? corner : 0xFF808080u; });
        EXPECT_EQ(Image::decodePng(png, 0).image->opaque(), corner == 0xFFFFFFFFu);
    }
}

}  // namespace
}  // namespace engine
