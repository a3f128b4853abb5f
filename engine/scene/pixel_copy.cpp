/*
 * Copies an opaque picture's rows into the canvas's image surface with memcpy instead of having
 * Cairo draw them. `paint` first settles whether the picture lands on whole pixels and returns
 * before any pixel is touched if it does not. It then calls `copy` once for each clip area, or
 * once for the whole picture. Nothing is blended, so the caller must pass an opaque image.
 */
#include "engine/scene/pixel_copy.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "engine/scene/canvas.hpp"

namespace engine::pixel_copy {

namespace {

// How far from a pixel's half a place must lie for its whole-pixel shift to be certain.
constexpr double TIE_MARGIN = 1.0 / 64;

// The whole pixels Cairo shifts a picture by when its corner lies at `at`; none near a tie.
bool wholeShift(double at, int& shift) {
    const double fraction = at - std::floor(at);
    // Infinity and NaN leave a NaN fraction, which would slip past the tie comparison, so they
    // need their own test. A place of 10.49 is refused too, lying only 0.01 from the half.
    if (!std::isfinite(at) || std::abs(fraction - 0.5) <= TIE_MARGIN) {
        return false;
    }
    // 10.3 gives 10, 10.75 gives 11 and -0.3 gives 0.
    shift = int(std::floor(at + 0.5));
    return true;
}

bool isArgbImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

void copy(cairo_surface_t* target, cairo_surface_t* image, const PixelArea& placed,
          const PixelArea& limits) {
    const PixelArea drawn = placed.intersected(limits).intersected(
        {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
    if (drawn.empty()) {
        return;
    }
    const int targetStride = cairo_image_surface_get_stride(target);
    const int imageStride = cairo_image_surface_get_stride(image);
    unsigned char* to = cairo_image_surface_get_data(target);
    const unsigned char* from = cairo_image_surface_get_data(image);
    for (int y = drawn.y; y < drawn.bottom(); ++y) {
        // With `placed.x` at -3 and `drawn.x` at 0, each row is read from the image's column 3.
        std::memcpy(to + std::ptrdiff_t(y) * targetStride + std::ptrdiff_t(drawn.x) * 4,
                    from + std::ptrdiff_t(y - placed.y) * imageStride +
                        std::ptrdiff_t(drawn.x - placed.x) * 4,
                    std::size_t(drawn.width) * 4);
    }
    cairo_surface_mark_dirty_rectangle(target, drawn.x, drawn.y, drawn.width, drawn.height);
}

}  // namespace

bool paint(const Canvas& canvas, cairo_surface_t* image, double x, double y, double width,
           double height) {
    const Transform& place = canvas.place();
    cairo_surface_t* target = canvas.target();
    if (place.scaleX != 1 || place.scaleY != 1 || !isArgbImage(target) || !isArgbImage(image)) {
        return false;
    }
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(target, &deviceX, &deviceY);
    PixelArea placed{0, 0, cairo_image_surface_get_width(image),
                     cairo_image_surface_get_height(image)};
    if (scaleX != 1 || scaleY != 1 || width != placed.width || height != placed.height ||
        !wholeShift(x + place.translateX + deviceX, placed.x) ||
        !wholeShift(y + place.translateY + deviceY, placed.y)) {
        return false;
    }
    // Cairo may hold drawing back, so both surfaces are flushed before their bytes are accessed;
    // `copy` marks what it wrote as dirty afterwards.
    cairo_surface_flush(image);
    cairo_surface_flush(target);
    const std::span<const PixelArea> clip = canvas.clip();
    // No areas means unclipped: the picture is its own limit, and the loop below does nothing.
    if (clip.empty()) {
        copy(target, image, placed, placed);
    }
    for (const PixelArea& limits : clip) {
        copy(target, image, placed, limits);
    }
    return true;
}

}  // namespace engine::pixel_copy
