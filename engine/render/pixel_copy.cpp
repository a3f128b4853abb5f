#include "engine/render/pixel_copy.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/canvas.hpp"
#include "engine/render/pixel_blend.hpp"

namespace engine::pixel_copy {

namespace {

// How far from a pixel's half a place must lie for its whole-pixel shift to be certain.
constexpr double TIE_MARGIN = 1.0 / 64;

bool isArgbImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

void lay(cairo_surface_t* target, cairo_surface_t* image, const PixelArea& placed,
         const PixelArea& limits, Compose compose) {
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
        std::uint8_t* row = to + std::ptrdiff_t(y) * targetStride + std::ptrdiff_t(drawn.x) * 4;
        const std::uint8_t* source = from + std::ptrdiff_t(y - placed.y) * imageStride +
                                     std::ptrdiff_t(drawn.x - placed.x) * 4;
        if (compose == Compose::Copy) {
            std::memcpy(row, source, std::size_t(drawn.width) * 4);
        } else {
            pixel_blend::overPixels(row, source, std::size_t(drawn.width));
        }
    }
    cairo_surface_mark_dirty_rectangle(target, drawn.x, drawn.y, drawn.width, drawn.height);
}

}  // namespace

bool wholeShift(double at, int& shift) {
    const double fraction = at - std::floor(at);
    if (!std::isfinite(at) || std::abs(fraction - 0.5) <= TIE_MARGIN) {
        return false;
    }
    shift = int(std::floor(at + 0.5));
    return true;
}

bool paint(const Canvas& canvas, cairo_surface_t* image, double x, double y, double width,
           double height, Compose compose) {
    const Transform& place = canvas.place();
    cairo_surface_t* target = canvas.pixelTarget();
    if (place.scaleX != 1 || place.scaleY != 1 || target == nullptr || !isArgbImage(image) ||
        (compose == Compose::Over && !canvas.drawsOver())) {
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
    cairo_surface_flush(image);
    cairo_surface_flush(target);
    canvas.eachArea(target,
                    [&](const PixelArea& limits) { lay(target, image, placed, limits, compose); });
    return true;
}

}  // namespace engine::pixel_copy
