/*
 * Checks direct pixel copying against Cairo by painting the same picture on two targets filled
 * with identical noise and comparing their bytes. Seeds make both the noise and the places
 * repeatable, so a failing trial can be run again. Where the direct path declines by returning
 * false, the first test lets Cairo draw instead, and the second checks that declining left the
 * target as it was.
 */
#include "engine/render/pixel_copy.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/engine/render/placed_canvas.hpp"

namespace engine {
namespace {

constexpr int WIDTH = 48;
constexpr int HEIGHT = 40;

cairo_surface_t* noise(int width, int height, std::uint32_t seed, bool opaque) {
    std::mt19937 random(seed);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    // Pixels are premultiplied, as ARGB32 requires: alpha is chosen first, and each colour channel
    // is then drawn from 0 to alpha.
    for (int y = 0; y < height; ++y) {
        // Translucent pictures hold clear and opaque pixels too, and rows clear at their ends
        // as a sprite's are.
        const int margin = opaque || y % 3 != 0 ? 0 : int(random() % std::uint32_t(width));
        // The clear margin is half as wide on the right as on the left. In a row of 30 with margin
        // 10, x 0 to 9 and 25 to 29 are clear; with margin 0 neither end is.
        for (int x = 0; x < width; ++x) {
            // The two values beyond a byte's range give clear and opaque pixels extra chances: 256
            // becomes alpha 0 and 257 becomes 255.
            const std::uint32_t draw = random() % 258;
            const bool clear = x < margin || x >= width - margin / 2;
            const std::uint32_t a = clear                   ? 0
                                    : opaque || draw == 257 ? 255
                                    : draw == 256           ? 0
                                                            : draw;
            const std::uint32_t pixel = a << 24 | (random() % (a + 1)) << 16 |
                                        (random() % (a + 1)) << 8 | random() % (a + 1);
            std::memcpy(data + y * cairo_image_surface_get_stride(surface) + x * 4, &pixel, 4);
        }
    }
    // The pixels were written behind Cairo's back, so it must be told before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// A target holding noise, and a context on it.
struct Target {
    // Declared before the context because members are initialised in this order and the context is
    // created from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;

    explicit Target(std::uint32_t seed)
        : surface(noise(WIDTH, HEIGHT, seed, false)), cr(cairo_create(surface)) {}
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool sameAs(const Target& other) const {
        // Drawing still pending in Cairo has to reach the image memory before the bytes are read.
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        return std::memcmp(cairo_image_surface_get_data(surface),
                           cairo_image_surface_get_data(other.surface),
                           std::size_t(cairo_image_surface_get_stride(surface)) * HEIGHT) == 0;
    }
};

// What Cairo draws for the picture: clipped to its rectangle unsmoothed, sampled nearest,
// copied or laid over.
void cairoDraws(cairo_t* cr, cairo_surface_t* image, double x, double y,
                pixel_copy::Compose compose) {
    // The save and restore keep the clip, shift and operator from leaking into the caller's
    // context.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(image),
                    cairo_image_surface_get_height(image));
    // The padded source below has no end, so this clip alone keeps the paint within the picture's
    // rectangle.
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, 0, 0);
    // A sample that rounds to just outside the picture takes the nearest edge pixel instead of a
    // transparent one.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(
        cr, compose == pixel_copy::Compose::Copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Places on 1/512 of a pixel, so that halves come up often, some of them off the target.
double place(std::mt19937& random, int extent) {
    // The result runs from -8 up to, but not including, extent + 8. For the width of 48 that is -8
    // to just under 56, so a picture may start before the target or past its end.
    return double(int(random() % ((extent + 16) * 512)) - 8 * 512) / 512;
}

// The rows copied or laid over land where Cairo's nearest sampling puts them, at the levels
// Cairo's compositor gives, whatever the place within a pixel, the shift of the transform, the
// target's device offset and the clip; near a pixel's half, where Cairo's clip and sampling
// round apart, Cairo is left to draw.
TEST(PixelCopyTest, CopiesWhatCairoDraws) {
    std::mt19937 random(11);
    int copied = 0;
    constexpr int TRIALS = 2000;
    for (int trial = 0; trial < TRIALS; ++trial) {
        // The mode changes every two trials and the clip every trial, so four trials in a row
        // cover both modes with and without a clip. Copied pictures are opaque; those laid over
        // are mixed.
        const auto compose = trial % 4 < 2 ? pixel_copy::Compose::Copy : pixel_copy::Compose::Over;
        cairo_surface_t* image = noise(1 + int(random() % 30), 1 + int(random() % 25), trial,
                                       compose == pixel_copy::Compose::Copy);
        Target cairoDrawn(trial);
        Target direct(trial);
        const double x = place(random, WIDTH);
        const double y = place(random, HEIGHT);
        const double shiftX = trial % 3 == 0 ? 0 : place(random, 4);
        const double shiftY = trial % 3 == 0 ? 0 : place(random, 4);
        const double deviceX = trial % 5 == 0 ? -double(random() % 7) : 0;
        const double deviceY = trial % 5 == 0 ? -double(random() % 7) : 0;
        std::vector<PixelArea> clip;
        if (trial % 2 == 0) {
            // The first area ends at y 26 at the latest and the second starts at 30, so they never
            // overlap. Either may be empty, and both may reach past the right edge.
            clip = {{int(random() % 30), int(random() % 15), int(random() % 30), 12},
                    {int(random() % 40), 30, 20, int(random() % 10)}};
        }
        for (Target* t : {&cairoDrawn, &direct}) {
            cairo_surface_set_device_offset(t->surface, deviceX, deviceY);
            for (const PixelArea& area : clip) {
                // Cairo adds the device offset to what it draws, so it is taken off here to keep
                // the areas in target pixels: with an offset of -3, x 10 is given as 13 and lands
                // on 10.
                cairo_rectangle(t->cr, area.x - deviceX, area.y - deviceY, area.width, area.height);
            }
            // Clipping to an empty path would shut out all drawing, whereas an empty list here
            // means no clip.
            if (!clip.empty()) {
                cairo_clip(t->cr);
            }
            // The shift comes after the clip, which would otherwise move along with the picture.
            cairo_translate(t->cr, shiftX, shiftY);
        }
        cairoDraws(cairoDrawn.cr, image, x, y, compose);
        const bool drawn = pixel_copy::paint(testing::placedCanvas(direct.cr, clip), image, x, y,
                                             cairo_image_surface_get_width(image),
                                             cairo_image_surface_get_height(image), compose);
        if (!drawn) {
            // The context carries the same clip and shift as the other target's, so Cairo's
            // drawing here must match.
            cairoDraws(direct.cr, image, x, y, compose);
        }
        // Counting direct draws keeps the test from passing merely because Cairo drew both
        // targets.
        copied += drawn;
        ASSERT_TRUE(cairoDrawn.sameAs(direct))
            << "trial " << trial << " at " << x << "," << y << " shift " << shiftX << "," << shiftY
            << " device " << deviceX << "," << deviceY << (drawn ? " drawn directly" : "")
            << (compose == pixel_copy::Compose::Over ? " over" : " copied");
        cairo_surface_destroy(image);
    }
    // Only places near a half are left to Cairo.
    EXPECT_GT(copied, TRIALS * 9 / 10);
}

TEST(PixelCopyTest, LeavesOtherDrawingsToCairo) {
    cairo_surface_t* image = noise(8, 8, 1, true);
    const std::vector<std::pair<const char*, std::function<bool(cairo_t*)>>> cases{
        {"scaled",
         [&](cairo_t* cr) {
             cairo_scale(cr, 2, 2);
             return pixel_copy::paint(testing::placedCanvas(cr), image, 1, 1, 8, 8,
                                      pixel_copy::Compose::Copy);
         }},
        {"mirrored",
         [&](cairo_t* cr) {
             // Mirroring turns x -20 to -12 into 12 to 20, so the picture lies on the target and
             // is not declined for being out of sight.
             cairo_scale(cr, -1, 1);
             return pixel_copy::paint(testing::placedCanvas(cr), image, -20, 1, 8, 8,
                                      pixel_copy::Compose::Copy);
         }},
        {"near a half",
         [&](cairo_t* cr) {
             return pixel_copy::paint(testing::placedCanvas(cr), image, 3.5, 1, 8, 8,
                                      pixel_copy::Compose::Copy);
         }},
        {"a rectangle of another size",
         [&](cairo_t* cr) {
             return pixel_copy::paint(testing::placedCanvas(cr), image, 1, 1, 7.5, 8,
                                      pixel_copy::Compose::Copy);
         }},
        {"laid over with another operator",
         [&](cairo_t* cr) {
             cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
             return pixel_copy::paint(testing::placedCanvas(cr), image, 1, 1, 8, 8,
                                      pixel_copy::Compose::Over);
         }},
    };
    for (const auto& [name, paint] : cases) {
        // Each case gets a new context, since the scales and the operator set by a case are not
        // undone.
        Target target(2);
        Target untouched(2);
        EXPECT_FALSE(paint(target.cr)) << name;
        EXPECT_TRUE(target.sameAs(untouched)) << name;
    }
    cairo_surface_destroy(image);
}

}  // namespace
}  // namespace engine
