/*
 * Lays one ARGB32 image onto another through pixman when its place comes to a shift by whole
 * pixels, and declines otherwise so that Cairo can draw it. In paint the checks that can refuse
 * come before the first pixel is written, so a false result leaves the target as it was. The image
 * is then composed once for each area the canvas hands out, cut to the target's bounds.
 */
#include "engine/render/pixel_copy.hpp"

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>

#include "engine/render/canvas.hpp"
#include "engine/render/pixman_view.hpp"

namespace engine::pixel_copy {

namespace {

// How far from a pixel's half a place must lie for its whole-pixel shift to be certain.
constexpr double TIE_MARGIN = 1.0 / 64;

bool isArgbImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

}  // namespace

bool wholeShift(double at, int& shift) {
    const double fraction = at - std::floor(at);
    if (!std::isfinite(at) || std::abs(fraction - 0.5) <= TIE_MARGIN) {
        return false;
    }
    // Rounds to the nearest pixel, also below zero: 12.25 gives 12 and -3.2 gives -3, while 3.51
    // was refused above for lying 0.01 from the half.
    shift = int(std::floor(at + 0.5));
    return true;
}

bool paint(const Canvas& canvas, cairo_surface_t* image, double x, double y, double width,
           double height, Compose compose) {
    const Transform& place = canvas.place();
    cairo_surface_t* target = canvas.shiftTarget();
    if (target == nullptr || !isArgbImage(image)) {
        return false;
    }
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(target, &deviceX, &deviceY);
    PixelArea placed{0, 0, cairo_image_surface_get_width(image),
                     cairo_image_surface_get_height(image)};
    if (width != placed.width || height != placed.height ||
        !wholeShift(x + place.translateX + deviceX, placed.x) ||
        !wholeShift(y + place.translateY + deviceY, placed.y)) {
        return false;
    }
    pixman_image_t* from = pixman_view::of(image);
    pixman_image_t* to = pixman_view::of(target);
    if (from == nullptr || to == nullptr) {
        return false;
    }
    // pixman works on the memory directly, so drawing Cairo still holds back must land there
    // first.
    cairo_surface_flush(image);
    cairo_surface_flush(target);
    const PixelArea surface{0, 0, cairo_image_surface_get_width(target),
                            cairo_image_surface_get_height(target)};
    canvas.eachArea(target, [&](const PixelArea& limits) {
        const PixelArea drawn = placed.intersected(limits).intersected(surface);
        if (drawn.empty()) {
            return;
        }
        // Reading starts where the cut does: an image placed at x = -5 and cut at 0 is read from
        // its column 5.
        pixman_image_composite32(compose == Compose::Copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, from,
                                 nullptr, to, drawn.x - placed.x, drawn.y - placed.y, 0, 0, drawn.x,
                                 drawn.y, drawn.width, drawn.height);
        cairo_surface_mark_dirty_rectangle(target, drawn.x, drawn.y, drawn.width, drawn.height);
    });
    return true;
}

}  // namespace engine::pixel_copy
