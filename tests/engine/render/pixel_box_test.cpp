#include "engine/render/pixel_box.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/engine/render/placed_canvas.hpp"

namespace engine {
namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

// An ARGB32 picture holding premultiplied noise, some of it transparent, so that blending
// shows in every channel.
struct Picture {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);

    explicit Picture(std::uint32_t seed) {
        std::mt19937 random(seed);
        unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const std::uint32_t a = random() % 4 == 0 ? 0 : random() % 256;
                const std::uint32_t pixel = a << 24 | (random() % (a + 1)) << 16 |
                                            (random() % (a + 1)) << 8 | random() % (a + 1);
                std::memcpy(data + y * cairo_image_surface_get_stride(surface) + x * 4, &pixel, 4);
            }
        }
        cairo_surface_mark_dirty(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~Picture() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Gives the target a device offset and shifts the context's transform.
    void place(double deviceX, double deviceY, double shiftX, double shiftY) {
        cairo_surface_set_device_offset(surface, deviceX, deviceY);
        cairo_translate(cr, shiftX, shiftY);
    }

    // Clips the context to areas given in the target's pixels.
    void clipTo(const std::vector<PixelArea>& areas) {
        double deviceX = 0;
        double deviceY = 0;
        cairo_surface_get_device_offset(surface, &deviceX, &deviceY);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const PixelArea& area : areas) {
            cairo_rectangle(cr, area.x - deviceX, area.y - deviceY, area.width, area.height);
        }
        cairo_restore(cr);
        cairo_clip(cr);
    }

    std::uint32_t pixel(int x, int y) const {
        cairo_surface_flush(surface);
        std::uint32_t value = 0;
        std::memcpy(&value,
                    cairo_image_surface_get_data(surface) +
                        y * cairo_image_surface_get_stride(surface) + x * 4,
                    4);
        return value;
    }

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

// Gives both pictures the same device offset and shift and, when `clipped`, clips Cairo's
// drawing to two areas apart from each other; returns those areas, for the direct drawing.
std::vector<PixelArea> placeBoth(std::mt19937& random, Picture& cairoDrawn, Picture& direct,
                                 double deviceX, double deviceY, double shiftX, double shiftY,
                                 bool clipped) {
    for (Picture* p : {&cairoDrawn, &direct}) {
        p->place(deviceX, deviceY, shiftX, shiftY);
    }
    std::vector<PixelArea> clip;
    if (clipped) {
        clip = {{int(random() % 20), int(random() % 20), int(random() % 30), 10},
                {int(random() % 40), 30, 20, int(random() % 18)}};
        cairoDrawn.clipTo(clip);
    }
    return clip;
}

// Coordinates on 1/512 of a pixel, so that Cairo's rounding ties come up often.
double coordinate(std::mt19937& random, int extent) {
    return double(int(random() % ((extent + 8) * 512)) - 4 * 512) / 512;
}

void setColor(cairo_t* cr, std::uint32_t color, double alpha) {
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, alpha);
}

// Boxes, segments and rectangles' outlines drawn straight into the pixels land on the pixels, at
// the levels, that Cairo's unsmoothed drawing gives, whatever the place within a pixel, the colour,
// the opacity, the shift of the transform, the target's device offset and the clip.
TEST(PixelBoxTest, DrawsWhatCairoDraws) {
    std::mt19937 random(7);
    const double alphas[] = {1, 0.35, 0.6, 0.4, 0.0, 0.999, 0.002};
    for (int trial = 0; trial < 3000; ++trial) {
        Picture cairoDrawn(trial);
        Picture direct(trial);
        const double shiftX = trial % 3 == 0 ? 0 : coordinate(random, 4) + 1.0 / 64;
        const double shiftY = trial % 3 == 0 ? 0 : coordinate(random, 4) + 1.0 / 64;
        const double deviceX = trial % 5 == 0 ? -double(random() % 7) : 0;
        const double deviceY = trial % 5 == 0 ? -double(random() % 7) : 0;
        const std::uint32_t color = random() & 0xFFFFFF;
        const double alpha = alphas[trial % std::size(alphas)];
        const double x0 = coordinate(random, WIDTH);
        const double y0 = coordinate(random, HEIGHT);
        const double x1 = coordinate(random, WIDTH);
        const double y1 = coordinate(random, HEIGHT);
        const bool segment = trial % 2 == 1;
        const bool vertical = trial % 4 == 1;
        const bool outline = trial % 4 == 2;
        const double width = segment || outline ? double(1 + random() % 8) / 2 : 0;
        // Every other trial is clipped.
        const std::vector<PixelArea> clip =
            placeBoth(random, cairoDrawn, direct, deviceX, deviceY, shiftX, shiftY, trial % 2 == 0);
        bool drawn = false;
        if (segment) {
            const double endX = vertical ? x0 : x1;
            const double endY = vertical ? y1 : y0;
            cairo_move_to(cairoDrawn.cr, x0, y0);
            cairo_line_to(cairoDrawn.cr, endX, endY);
            cairo_set_line_width(cairoDrawn.cr, width);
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
            if (outline) {
                cairo_set_line_width(cairoDrawn.cr, width);
                cairo_set_line_join(cairoDrawn.cr, CAIRO_LINE_JOIN_MITER);
                cairo_stroke(cairoDrawn.cr);
                drawn = pixel_box::strokeRectangle(testing::placedCanvas(direct.cr, clip), x0, y0,
                                                   x1, y1, width, color, alpha);
                if (!drawn) {
                    // Too narrow for a hole: left to Cairo, with nothing drawn.
                    EXPECT_EQ(direct.differingPixels(Picture(trial)), 0) << trial;
                    continue;
                }
            } else {
                cairo_fill(cairoDrawn.cr);
                drawn = pixel_box::fill(testing::placedCanvas(direct.cr, clip), x0, y0, x1, y1,
                                        color, alpha);
            }
        }
        ASSERT_TRUE(drawn) << trial;
        ASSERT_EQ(cairoDrawn.differingPixels(direct), 0)
            << "trial " << trial
            << (segment   ? " segment "
                : outline ? " outline "
                          : " box ")
            << x0 << "," << y0 << " " << x1 << "," << y1 << " width " << width << " shift "
            << shiftX << "," << shiftY << " device " << deviceX << "," << deviceY << " alpha "
            << alpha;
    }
}

// Discs, and circles stroked wide enough to have a hole, land on the pixels Cairo's unsmoothed
// polygons light, at its levels, save pixels whose centres lie a hair from an edge, whatever the
// place, the target's device offset and the clip.
TEST(PixelBoxTest, DrawsCirclesAsCairoDoesSaveAHairFromTheirEdges) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    // Cairo's polygons stray from the true circle, and the lines offset from it, by less than a
    // fifth of a pixel.
    constexpr double HAIR = 0.2;
    for (int trial = 0; trial < 2000; ++trial) {
        Picture cairoDrawn(trial);
        Picture direct(trial);
        const bool stroked = trial % 2 == 1;
        const double width = stroked ? double(1 + trial % 3) : 0;
        // Cairo's rings this small are partly filled in: see the next test.
        const double radius = stroked ? 5 + unit(random) * 12 : unit(random) * 14;
        const double shift = trial % 3 == 0 ? coordinate(random, 4) : 0;
        const double device = trial % 5 == 0 ? -double(random() % 7) : 0;
        // Circles that leave the picture are drawn by Cairo with cruder polygons: each is
        // placed to lie within it.
        const double reach = radius + width / 2 + 1;
        const double cx = reach + unit(random) * (WIDTH - 2 * reach) - shift - device;
        const double cy = reach + unit(random) * (HEIGHT - 2 * reach) - shift - device;
        const std::uint32_t color = random() & 0xFFFFFF;
        const double alpha = trial % 4 == 0 ? 1 : unit(random);
        const std::vector<PixelArea> clip =
            placeBoth(random, cairoDrawn, direct, device, device, shift, shift, trial % 2 == 0);
        cairo_move_to(cairoDrawn.cr, cx + radius, cy);
        cairo_arc(cairoDrawn.cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_close_path(cairoDrawn.cr);
        setColor(cairoDrawn.cr, color, alpha);
        if (stroked) {
            cairo_set_line_width(cairoDrawn.cr, width);
            cairo_stroke(cairoDrawn.cr);
        } else {
            cairo_fill(cairoDrawn.cr);
        }
        ASSERT_TRUE(pixel_box::circle(testing::placedCanvas(direct.cr, clip), cx, cy, radius, width,
                                      color, alpha));
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (cairoDrawn.pixel(x, y) == direct.pixel(x, y)) {
                    continue;
                }
                const double distance =
                    std::hypot(x + 0.5 - (cx + shift + device), y + 0.5 - (cy + shift + device));
                const double fromEdge =
                    std::min(std::abs(distance - (radius + width / 2)),
                             stroked ? std::abs(distance - (radius - width / 2)) : HAIR);
                ASSERT_LT(fromEdge, HAIR)
                    << "trial " << trial << " pixel " << x << "," << y << " centre " << cx << ","
                    << cy << " radius " << radius << " width " << width;
            }
        }
    }
}

// A ring narrower than its line keeps its hole: the pixel at its centre is not drawn, the
// pixels a radius away are.
TEST(PixelBoxTest, SmallRingsKeepTheirHole) {
    for (const double radius : {1.0, 1.5, 2.0}) {
        Picture picture(1);
        Picture untouched(1);
        ASSERT_TRUE(pixel_box::circle(testing::placedCanvas(picture.cr), 20.5, 20.5, radius, 1,
                                      0xFFFFFF, 1));
        const int r = int(radius);
        EXPECT_EQ(picture.pixel(20, 20), untouched.pixel(20, 20)) << radius;
        for (const auto& [x, y] :
             {std::pair{20 + r, 20}, {20 - r, 20}, {20, 20 + r}, {20, 20 - r}}) {
            EXPECT_EQ(picture.pixel(x, y), 0xFFFFFFFFu) << radius << " at " << x << "," << y;
        }
    }
}

// An A8 mask of runs of full and empty pixels, as unsmoothed glyphs and figures leave.
cairo_surface_t* runsMask(std::mt19937& random, int width, int height, std::uint8_t partial) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    unsigned char* data = cairo_image_surface_get_data(mask);
    for (int y = 0; y < height; ++y) {
        bool full = random() % 2 == 0;
        for (int x = 0; x < width; ++x) {
            full = random() % 4 == 0 ? !full : full;
            data[y * cairo_image_surface_get_stride(mask) + x] = full ? 255 : 0;
        }
    }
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
        EXPECT_FALSE(pixel_box::strokeSegment(testing::placedCanvas(picture.cr), 5, 0, 5, 20, 1,
                                              0xFF0000, 0.5))
            << name;
        EXPECT_FALSE(
            pixel_box::circle(testing::placedCanvas(picture.cr), 10, 10, 5, 1, 0xFF0000, 0.5))
            << name;
        EXPECT_EQ(picture.differingPixels(untouched), 0) << name;
    }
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
