/*
 * Paints a Cairo image surface from a colour function and encodes it as PNG in memory. Cairo's
 * writer passes the encoded bytes to append piece by piece, and append collects them in the vector
 * that makePng returns.
 */
#include "tests/engine/scene/png_fixture.hpp"

#include <cairo.h>

#include <cstring>

namespace engine::testing {

namespace {

// The closure must point to the output vector; pieces arrive in order and are added at its end.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::byte>*>(closure);
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::byte> makePng(int width, int height,
                               const std::function<std::uint32_t(int, int)>& colour) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            const std::uint32_t a = c >> 24;
            // Cairo stores colour multiplied by alpha, and adding 127 rounds to the nearest value:
            // 128 at alpha 128 gives (16384 + 127) / 255 = 64.
            auto premultiply = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
            const std::uint32_t p =
                (a << 24) | (premultiply(16) << 16) | (premultiply(8) << 8) | premultiply(0);
            std::memcpy(data + y * stride + x * 4, &p, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    std::vector<std::byte> png;
    cairo_surface_write_to_png_stream(surface, append, &png);
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace engine::testing
