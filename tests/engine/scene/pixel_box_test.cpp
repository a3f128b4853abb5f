/*
 * Checks the pixel_box functions, which write boxes, straight segments and masked colour directly
 * into image memory, against Cairo drawing the same thing. Each random trial starts from two
 * pictures with identical noise, draws on one with Cairo and on the other directly, and expects
 * the same bytes in both. The remaining tests cover what the functions decline: they must return
 * false and leave the picture as it was, so that Cairo can still draw it.
 */
#include "engine/scene/pixel_box.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/engine/scene/placed_canvas.hpp"

namespace engine {
namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

// An ARGB32 picture holding premultiplied noise, some of it transparent, so that blending
// shows in every channel.
struct Picture {
    // The surface has to be declared before the context, because members are initialised in this
    // order and cr is created from it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);

    explicit Picture(std::uint32_t seed) {
        std::mt19937 random(seed);
        unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                // At least one pixel in four is fully transparent. Colour channels are drawn from
                // 0 to a, since a premultiplied channel may not exceed its alpha; with a at 0 they
                // are all 0.
                const std::uint32_t a = random() % 4 == 0 ? 0 : random() % 256;
                const std::uint32_t pixel = a << 24 | (random() % (a + 1)) << 16 |
                                            (random() % (a + 1)) << 8 | random() % (a + 1);
                // Rows are found through the stride, which Cairo chooses and which may exceed
                // WIDTH * 4. Copying a whole integer matches ARGB32, whose pixels are stored in
                // native byte order.
                std::memcpy(data + y * cairo_image_surface_get_stride(surface) + x * 4, &pixel, 4);
            }
        }
        // Cairo has to be told of pixels written behind its back before it draws on the surface
        // again.
        cairo_surface_mark_dirty(surface);
        // Smoothing is turned off because the direct functions fill whole pixels only.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~Picture() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // The result counts rows that differ somewhere, so it is at most HEIGHT, and 0 means the
    // pictures are identical. Both surfaces are flushed first so that pending drawing has reached
    // the memory being compared. One stride serves both, as they share format and size.
    int differingPixels(const Picture& other) {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        int differing = 0;
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < HEIGHT; ++y) {
            differing += std::memcmp(cairo_image_surface_get_data(surface) + y * stride,
                                     cairo_image_surface_get_data(other.surface) + y * stride,
                                     WIDTH * 4) != 0;
        }
        return differing;
    }
};

// Coordinates on 1/512 of a pixel, so that Cairo's rounding ties come up often.
double coordinate(std::mt19937& random, int extent) {
    // Gives values from -4 up to, but not including, extent + 4, so shapes also hang over the
    // edges or miss the picture. A draw of 2304 gives (2304 - 2048) / 512 = 0.5. The cast to int
    // comes before the subtraction, which would wrap around in unsigned arithmetic.
    return double(int(random() % ((extent + 8) * 512)) - 4 * 512) / 512;
}

// Splits 0xRRGGBB into channels from 0 to 1. They are not multiplied by alpha here, because Cairo
// does that itself.
void setColor(cairo_t* cr, std::uint32_t color, double alpha) {
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, alpha);
}

// Boxes drawn straight into the pixels land on the pixels, at the levels, that Cairo's
// unsmoothed drawing gives, whatever the place within a pixel, the colour, the opacity, the
// shift of the transform, the target's device offset and the clip.
TEST(PixelBoxTest, DrawsWhatCairoDraws) {
    // A fixed seed repeats the same sequence on each run, so the trial number in a failure message
    // leads back to the same case.
    std::mt19937 random(7);
    const double alphas[] = {1, 0.35, 0.6, 0.4, 0.0, 0.999, 0.002};
    for (int trial = 0; trial < 3000; ++trial) {
        Picture cairoDrawn(trial);
        Picture direct(trial);
        const double shiftX = trial % 3 == 0 ? 0 : coordinate(random, 4) + 1.0 / 64;
        const double shiftY = trial % 3 == 0 ? 0 : coordinate(random, 4) + 1.0 / 64;
        // One trial in five moves the device origin by a whole number of pixels, from 0 to -6.
        const double deviceX = trial % 5 == 0 ? -double(random() % 7) : 0;
        const double deviceY = trial % 5 == 0 ? -double(random() % 7) : 0;
        const std::uint32_t color = random() & 0xFFFFFF;
        const double alpha = alphas[trial % std::size(alphas)];
        const double x0 = coordinate(random, WIDTH);
        const double y0 = coordinate(random, HEIGHT);
        const double x1 = coordinate(random, WIDTH);
        const double y1 = coordinate(random, HEIGHT);
        // Even trials draw boxes and odd ones segments, vertical when trial % 4 is 1 and
        // horizontal when it is 3. Since only even trials are clipped below, the segments run
        // unclipped.
        const bool segment = trial % 2 == 1;
        const bool vertical = trial % 4 == 1;
        const double width = segment ? double(1 + random() % 8) / 2 : 0;
        for (Picture* p : {&cairoDrawn, &direct}) {
            cairo_surface_set_device_offset(p->surface, deviceX, deviceY);
            cairo_translate(p->cr, shiftX, shiftY);
        }
        // Every other trial is clipped to areas apart from each other.
        std::vector<PixelArea> clip;
        if (trial % 2 == 0) {
            // The first area ends by row 29 at the latest and the second starts at row 30, so they
            // cannot overlap. A width or height of 0 can come up, leaving an area empty.
            clip = {{int(random() % 20), int(random() % 20), int(random() % 30), 10},
                    {int(random() % 40), 30, 20, int(random() % 18)}};
            cairo_save(cairoDrawn.cr);
            cairo_identity_matrix(cairoDrawn.cr);
            for (const PixelArea& area : clip) {
                // The areas are in the surface's own pixels, and Cairo adds the device offset to
                // what it is given, so the offset is taken off first: with -3, x 5 is passed as 8
                // and lands on 5.
                cairo_rectangle(cairoDrawn.cr, area.x - deviceX, area.y - deviceY, area.width,
                                area.height);
            }
            // Brings back the shifted transform before clipping. The path is not part of the saved
            // state and survives this, but a clip set before it would be undone.
            cairo_restore(cairoDrawn.cr);
            cairo_clip(cairoDrawn.cr);
        }
        bool drawn = false;
        if (segment) {
            const double endX = vertical ? x0 : x1;
            const double endY = vertical ? y1 : y0;
            cairo_move_to(cairoDrawn.cr, x0, y0);
            cairo_line_to(cairoDrawn.cr, endX, endY);
            cairo_set_line_width(cairoDrawn.cr, width);
            // Butt caps end the stroke exactly at its end points, which makes it a plain box.
            cairo_set_line_cap(cairoDrawn.cr, CAIRO_LINE_CAP_BUTT);
            setColor(cairoDrawn.cr, color, alpha);
            cairo_stroke(cairoDrawn.cr);
            drawn = pixel_box::strokeSegment(testing::placedCanvas(direct.cr, clip), x0, y0, endX,
                                             endY, width, color, alpha);
        } else {
            cairo_move_to(cairoDrawn.cr, x0, y0);
            cairo_line_to(cairoDrawn.cr, x1, y0);
            cairo_line_to(cairoDrawn.cr, x1, y1);
            cairo_line_to(cairoDrawn.cr, x0, y1);
            cairo_close_path(cairoDrawn.cr);
            setColor(cairoDrawn.cr, color, alpha);
            cairo_fill(cairoDrawn.cr);
            drawn = pixel_box::fill(testing::placedCanvas(direct.cr, clip), x0, y0, x1, y1, color,
                                    alpha);
        }
        // Checked before the pixels, so that a refusal to draw is told apart from drawing wrongly.
        // Boxes wholly outside and an alpha of 0 must be accepted too.
        ASSERT_TRUE(drawn) << trial;
        ASSERT_EQ(cairoDrawn.differingPixels(direct), 0)
            << "trial " << trial << (segment ? " segment " : " box ") << x0 << "," << y0 << " "
            << x1 << "," << y1 << " width " << width << " shift " << shiftX << "," << shiftY
            << " device " << deviceX << "," << deviceY << " alpha " << alpha;
    }
}

// An A8 mask of runs of full and empty pixels, as unsmoothed glyphs and figures leave.
cairo_surface_t* runsMask(std::mt19937& random, int width, int height, std::uint8_t partial) {
    // The caller owns the returned surface and has to destroy it.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    unsigned char* data = cairo_image_surface_get_data(mask);
    for (int y = 0; y < height; ++y) {
        bool full = random() % 2 == 0;
        for (int x = 0; x < width; ++x) {
            // Each pixel has one chance in four of switching, so runs are about four pixels long
            // on average.
            full = random() % 4 == 0 ? !full : full;
            data[y * cairo_image_surface_get_stride(mask) + x] = full ? 255 : 0;
        }
    }
    // Overwrites the top left pixel: 255 keeps the mask purely full or empty, while a value such
    // as 128 gives it a single level in between.
    data[0] = partial;
    cairo_surface_mark_dirty(mask);
    return mask;
}

// A colour laid through a mask of full and empty pixels lands where, and at the levels, Cairo's
// masking gives, wherever the mask lies, however it is clipped.
TEST(PixelBoxTest, FillsThroughMasksAsCairoDoes) {
    std::mt19937 random(5);
    const double alphas[] = {1, 0.35, 0.6, 0.999};
    for (int trial = 0; trial < 1000; ++trial) {
        Picture cairoDrawn(trial);
        Picture direct(trial);
        cairo_surface_t* mask =
            runsMask(random, 1 + int(random() % 40), 1 + int(random() % 30), 255);
        // From -10 to 73 across, and -10 to 57 down, so the mask may be cut by any edge or miss
        // the picture altogether.
        const int left = int(random() % (WIDTH + 20)) - 10;
        const int top = int(random() % (HEIGHT + 20)) - 10;
        const std::uint32_t color = random() & 0xFFFFFF;
        const double alpha = alphas[trial % std::size(alphas)];
        std::vector<PixelArea> clip;
        if (trial % 2 == 0) {
            clip = {{int(random() % 20), int(random() % 20), int(random() % 30), 10},
                    {int(random() % 40), 30, 20, int(random() % 18)}};
            for (const PixelArea& area : clip) {
                cairo_rectangle(cairoDrawn.cr, area.x, area.y, area.width, area.height);
            }
            cairo_clip(cairoDrawn.cr);
        }
        setColor(cairoDrawn.cr, color, alpha);
        cairo_mask_surface(cairoDrawn.cr, mask, left, top);
        ASSERT_TRUE(pixel_box::fillThrough(testing::placedCanvas(direct.cr, clip), mask, left, top,
                                           color, alpha));
        ASSERT_EQ(cairoDrawn.differingPixels(direct), 0)
            << "trial " << trial << " at " << left << "," << top << " alpha " << alpha;
        cairo_surface_destroy(mask);
    }
}

// A mask with levels between empty and full is smoothed coverage: Cairo composes it.
TEST(PixelBoxTest, LeavesSmoothedMasksToCairo) {
    std::mt19937 random(3);
    cairo_surface_t* mask = runsMask(random, 12, 10, 128);
    Picture picture(1);
    Picture untouched(1);
    EXPECT_FALSE(
        pixel_box::fillThrough(testing::placedCanvas(picture.cr), mask, 2, 2, 0xFF0000, 1));
    // The same seed gives the same noise, so any pixel written before the refusal would show here.
    EXPECT_EQ(picture.differingPixels(untouched), 0);
    cairo_surface_destroy(mask);
}

// Anything but a plain shift onto an ARGB32 image, drawn over, is left to Cairo.
TEST(PixelBoxTest, LeavesOtherContextsToCairo) {
    const std::vector<std::pair<const char*, std::function<void(cairo_t*)>>> contexts{
        {"scaled", [](cairo_t* cr) { cairo_scale(cr, 2, 2); }},
        {"mirrored", [](cairo_t* cr) { cairo_scale(cr, -1, 1); }},
        {"copying", [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); }},
    };
    for (const auto& [name, set] : contexts) {
        Picture picture(1);
        Picture untouched(1);
        set(picture.cr);
        EXPECT_FALSE(
            pixel_box::fill(testing::placedCanvas(picture.cr), 0, 0, 20, 20, 0xFF0000, 0.5))
            << name;
        // This vertical segment would be a box under a plain shift, so the context alone is the
        // reason for refusing it.
        EXPECT_FALSE(pixel_box::strokeSegment(testing::placedCanvas(picture.cr), 5, 0, 5, 20, 1,
                                              0xFF0000, 0.5))
            << name;
        EXPECT_EQ(picture.differingPixels(untouched), 0) << name;
    }
    // An A8 surface holds one byte for each pixel, so writing four-byte colours into it would be
    // wrong.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(mask);
    EXPECT_FALSE(pixel_box::fill(testing::placedCanvas(cr), 0, 0, 20, 20, 0xFF0000, 0.5));
    cairo_destroy(cr);
    cairo_surface_destroy(mask);
    // A diagonal segment is not a box.
    Picture picture(2);
    EXPECT_FALSE(pixel_box::strokeSegment(testing::placedCanvas(picture.cr), 0, 0, 10, 10, 1,
                                          0xFF0000, 0.5));
}

}  // namespace
}  // namespace engine
