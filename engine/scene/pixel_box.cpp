#include "engine/scene/pixel_box.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/scene/canvas.hpp"
#include "engine/scene/pixel_blend.hpp"

namespace engine::pixel_box {

namespace {

// Cairo keeps coordinates in 24.8 fixed point, rounded to the nearest step, ties to even.
std::int64_t toFixed(double value) {
    return std::llrint(value * 256);
}

// The pixel edge an unsmoothed box edge falls on: halves round down.
int pixelEdge(std::int64_t fixed) {
    return int((fixed + 127) >> 8);
}

// The target and where user space lands on it: valid only for a plain shift onto an ARGB32
// image, drawn over.
struct Target {
    cairo_surface_t* surface = nullptr;
    double transformX = 0;
    double transformY = 0;
    double deviceX = 0;
    double deviceY = 0;

    // A user-space coordinate on the surface, summed in the order Cairo sums it.
    std::int64_t fixedX(double x) const { return toFixed((x + transformX) + deviceX); }
    std::int64_t fixedY(double y) const { return toFixed((y + transformY) + deviceY); }
};

bool target(const Canvas& canvas, Target& t) {
    const Transform& place = canvas.place();
    if (place.scaleX != 1 || place.scaleY != 1 || !canvas.drawsOver()) {
        return false;
    }
    t.surface = canvas.target();
    if (cairo_surface_get_type(t.surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(t.surface) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(t.surface, &scaleX, &scaleY);
    cairo_surface_get_device_offset(t.surface, &t.deviceX, &t.deviceY);
    t.transformX = place.translateX;
    t.transformY = place.translateY;
    return scaleX == 1 && scaleY == 1;
}

// Cairo's 16-bit colour channel of a value in [0, 1], and the 8 bits it is drawn with.
std::uint32_t level(double value) {
    return std::uint32_t(value * 65535.0 + 0.5) >> 8;
}

// The stretch of a row, in bytes (whole pixels), that a blend repeats its source over.
constexpr std::size_t PATTERN_BYTES = 1024;

// Draws the box of pixels where it lies inside `limits`.
void draw(cairo_surface_t* surface, const PixelArea& box, const PixelArea& limits,
          std::uint32_t color, double alpha) {
    const PixelArea drawn = box.intersected(limits).intersected(
        {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)});
    if (drawn.empty()) {
        return;
    }
    const int left = drawn.x;
    const int top = drawn.y;
    const int right = drawn.right();
    const int bottom = drawn.bottom();
    const double a = std::clamp(alpha, 0.0, 1.0);
    const std::uint32_t sourceAlpha = level(a);
    const std::uint32_t source[4] = {level(((color >> 0) & 0xFF) / 255.0 * a),
                                     level(((color >> 8) & 0xFF) / 255.0 * a),
                                     level(((color >> 16) & 0xFF) / 255.0 * a), sourceAlpha};
    const std::uint32_t keep = 255 - sourceAlpha;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint32_t sourcePixel =
        source[0] | (source[1] << 8) | (source[2] << 16) | (source[3] << 24);
    // The source byte for byte over a stretch of a row, so that the blend below is a plain
    // loop over bytes that the compiler turns into vector code; longer rows take it in turns.
    const std::size_t rowBytes = std::size_t(right - left) * 4;
    const std::size_t stretch = std::min(rowBytes, PATTERN_BYTES);
    std::array<std::uint8_t, PATTERN_BYTES> pattern;
    for (std::size_t i = 0; i < stretch; ++i) {
        pattern[i] = std::uint8_t(source[i % 4]);
    }
    for (int y = top; y < bottom; ++y) {
        unsigned char* row = data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(left) * 4;
        if (keep == 0) {
            // An opaque source replaces what lies under it.
            for (int x = 0; x < right - left; ++x) {
                std::memcpy(row + x * 4, &sourcePixel, sizeof sourcePixel);
            }
            continue;
        }
        for (std::size_t done = 0; done < rowBytes; done += stretch) {
            pixel_blend::overRow(row + done, pattern.data(), std::min(stretch, rowBytes - done),
                                 std::uint16_t(keep));
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, left, top, right - left, bottom - top);
}

bool drawFixed(const Target& t, std::span<const PixelArea> clip, std::int64_t x0, std::int64_t y0,
               std::int64_t x1, std::int64_t y1, std::uint32_t color, double alpha) {
    const int left = pixelEdge(std::min(x0, x1));
    const int top = pixelEdge(std::min(y0, y1));
    const PixelArea box{left, top, pixelEdge(std::max(x0, x1)) - left,
                        pixelEdge(std::max(y0, y1)) - top};
    if (clip.empty()) {
        draw(t.surface, box, box, color, alpha);
    }
    for (const PixelArea& limits : clip) {
        draw(t.surface, box, limits, color, alpha);
    }
    return true;
}

}  // namespace

bool fill(const Canvas& canvas, double x0, double y0, double x1, double y1, std::uint32_t color,
          double alpha) {
    Target t;
    if (!target(canvas, t)) {
        return false;
    }
    return drawFixed(t, canvas.clip(), t.fixedX(x0), t.fixedY(y0), t.fixedX(x1), t.fixedY(y1),
                     color, alpha);
}

bool strokeSegment(const Canvas& canvas, double x0, double y0, double x1, double y1, double width,
                   std::uint32_t color, double alpha) {
    Target t;
    if ((x0 != x1 && y0 != y1) || !target(canvas, t)) {
        return false;
    }
    const std::span<const PixelArea> clip = canvas.clip();
    const std::int64_t half = toFixed(width / 2);
    const std::int64_t ax = t.fixedX(x0);
    const std::int64_t ay = t.fixedY(y0);
    const std::int64_t bx = t.fixedX(x1);
    const std::int64_t by = t.fixedY(y1);
    if (x0 == x1) {
        return drawFixed(t, clip, ax - half, ay, ax + half, by, color, alpha);
    }
    return drawFixed(t, clip, ax, ay - half, bx, by + half, color, alpha);
}

}  // namespace engine::pixel_box
