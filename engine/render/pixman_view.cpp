/*
 * Pairs a Cairo surface with a pixman image over the same memory, and turns colours into pixman's
 * premultiplied form. The image is attached to the surface as user data, so Cairo calls release on
 * it when the surface goes, and callers must not unreference it.
 */
#include "engine/render/pixman_view.hpp"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>

namespace engine::pixman_view {

namespace {

// Cairo's 16-bit level of a colour channel in [0, 1].
std::uint16_t level(double value) {
    return std::uint16_t(value * 65535.0 + 0.5);
}

void release(void* image) {
    pixman_image_unref(static_cast<pixman_image_t*>(image));
}

}  // namespace

pixman_image_t* of(cairo_surface_t* surface) {
    static const cairo_user_data_key_t KEY{};
    if (void* kept = cairo_surface_get_user_data(surface, &KEY)) {
        return static_cast<pixman_image_t*>(kept);
    }
    const bool mask = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    // No pixels are copied. Any format but A8 is viewed as ARGB32, so callers keep other formats
    // out.
    pixman_image_t* image = pixman_image_create_bits_no_clear(
        mask ? PIXMAN_a8 : PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface),
        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
        cairo_image_surface_get_stride(surface));
    if (cairo_surface_set_user_data(surface, &KEY, image, release) != CAIRO_STATUS_SUCCESS) {
        // Out of memory: nothing is kept, and the caller lets Cairo draw.
        pixman_image_unref(image);
        return nullptr;
    }
    return image;
}

pixman_color_t color(std::uint32_t rgb, double alpha) {
    const double a = std::clamp(alpha, 0.0, 1.0);
    // For example, 0xFF0000 at 0.5 gives 32768 for red and alpha, 0 for the rest.
    return {level(((rgb >> 16) & 0xFF) / 255.0 * a), level(((rgb >> 8) & 0xFF) / 255.0 * a),
            level((rgb & 0xFF) / 255.0 * a), level(a)};
}

}  // namespace engine::pixman_view
