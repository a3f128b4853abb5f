#include "engine/render/pixel_box.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/canvas.hpp"
#include "engine/render/pixel_blend.hpp"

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
    t.surface = canvas.pixelTarget();
    if (place.scaleX != 1 || place.scaleY != 1 || !canvas.drawsOver() || t.surface == nullptr) {
        return false;
    }
    cairo_surface_get_device_offset(t.surface, &t.deviceX, &t.deviceY);
    t.transformX = place.translateX;
    t.transformY = place.translateY;
    return true;
}

// Cairo's 16-bit colour channel of a value in [0, 1], and the 8 bits it is drawn with.
std::uint32_t level(double value) {
    return std::uint32_t(value * 65535.0 + 0.5) >> 8;
}

// The stretch of a row, in bytes (whole pixels), that a blend repeats its source over.
constexpr std::size_t PATTERN_BYTES = 1024;

// A colour at an opacity, premultiplied as Cairo composes it, laid over stretches of rows of
// at most `widest` pixels.
class Solid {
public:
    Solid(std::uint32_t color, double alpha, int widest)
        : patternBytes_(std::min(PATTERN_BYTES, std::size_t(std::max(widest, 1)) * 4)) {
        const double a = std::clamp(alpha, 0.0, 1.0);
        const std::uint32_t source[4] = {level(((color >> 0) & 0xFF) / 255.0 * a),
                                         level(((color >> 8) & 0xFF) / 255.0 * a),
                                         level(((color >> 16) & 0xFF) / 255.0 * a), level(a)};
        keep_ = std::uint16_t(255 - source[3]);
        pixel_ = source[0] | (source[1] << 8) | (source[2] << 16) | (source[3] << 24);
        // The source byte for byte over a stretch of a row, so that the blend is a plain loop
        // over bytes that the compiler turns into vector code; longer rows take it in turns.
        for (std::size_t i = 0; i < patternBytes_; ++i) {
            pattern_[i] = std::uint8_t(source[i % 4]);
        }
    }

    // Lays the colour over the one pixel at `pixel`.
    void overPixel(std::uint8_t* pixel) const {
        if (keep_ == 0) {
            std::memcpy(pixel, &pixel_, sizeof pixel_);
            return;
        }
        pixel_blend::overRow(pixel, pattern_.data(), 4, keep_);
    }

    // Lays the colour over `count` pixels from `row` on.
    void over(std::uint8_t* row, int count) const {
        if (keep_ == 0) {
            // An opaque colour replaces what lies under it.
            for (int x = 0; x < count; ++x) {
                std::memcpy(row + x * 4, &pixel_, sizeof pixel_);
            }
            return;
        }
        const std::size_t rowBytes = std::size_t(count) * 4;
        for (std::size_t done = 0; done < rowBytes; done += patternBytes_) {
            pixel_blend::overRow(row + done, pattern_.data(),
                                 std::min(patternBytes_, rowBytes - done), keep_);
        }
    }

private:
    std::size_t patternBytes_;
    std::uint16_t keep_ = 0;
    std::uint32_t pixel_ = 0;
    std::array<std::uint8_t, PATTERN_BYTES> pattern_;
};

PixelArea surfaceArea(cairo_surface_t* surface) {
    return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

std::uint8_t* rowAt(cairo_surface_t* surface, int x, int y) {
    return cairo_image_surface_get_data(surface) +
           std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface) + std::ptrdiff_t(x) * 4;
}

// Draws the box of pixels where it lies inside `limits`.
void draw(cairo_surface_t* surface, const PixelArea& box, const PixelArea& limits,
          const Solid& solid) {
    const PixelArea drawn = box.intersected(limits).intersected(surfaceArea(surface));
    if (drawn.empty()) {
        return;
    }
    cairo_surface_flush(surface);
    for (int y = drawn.y; y < drawn.bottom(); ++y) {
        solid.over(rowAt(surface, drawn.x, y), drawn.width);
    }
    cairo_surface_mark_dirty_rectangle(surface, drawn.x, drawn.y, drawn.width, drawn.height);
}

// Draws the mask's full pixels where they lie inside `limits`; the mask's (0, 0) lies on the
// surface's (left, top). Empty stretches of four are passed over at once, as text and thin
// figures leave many.
void drawThrough(cairo_surface_t* surface, cairo_surface_t* mask, int left, int top,
                 const PixelArea& limits, const Solid& solid) {
    const PixelArea placed{left, top, cairo_image_surface_get_width(mask),
                           cairo_image_surface_get_height(mask)};
    const PixelArea drawn = placed.intersected(limits).intersected(surfaceArea(surface));
    if (drawn.empty()) {
        return;
    }
    cairo_surface_flush(surface);
    const std::uint8_t* levels = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    // The whole groups of four from `x` on whose levels all equal `level`, or `end`.
    auto runEnd = [](const std::uint8_t* maskRow, int x, int end, std::uint32_t level) {
        for (std::uint32_t four; x + 4 <= end; x += 4) {
            std::memcpy(&four, maskRow + x, 4);
            if (four != level) {
                break;
            }
        }
        return x;
    };
    for (int y = drawn.y; y < drawn.bottom(); ++y) {
        const std::uint8_t* maskRow = levels + std::ptrdiff_t(y - top) * maskStride - left;
        std::uint8_t* row = rowAt(surface, 0, y);
        int x = drawn.x;
        while (x + 4 <= drawn.right()) {
            const int clearEnd = runEnd(maskRow, x, drawn.right(), 0);
            const int fullEnd = runEnd(maskRow, clearEnd, drawn.right(), 0xFFFFFFFFu);
            if (fullEnd > clearEnd) {
                solid.over(row + std::ptrdiff_t(clearEnd) * 4, fullEnd - clearEnd);
            }
            x = fullEnd;
            if (x == clearEnd && x + 4 <= drawn.right()) {
                // Four of mixed levels.
                for (const int end = x + 4; x < end; ++x) {
                    if (maskRow[x] != 0) {
                        solid.overPixel(row + std::ptrdiff_t(x) * 4);
                    }
                }
            }
        }
        for (; x < drawn.right(); ++x) {
            if (maskRow[x] != 0) {
                solid.overPixel(row + std::ptrdiff_t(x) * 4);
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, drawn.x, drawn.y, drawn.width, drawn.height);
}

// Whether each level of the A8 mask is 0 or 255: coverage without smoothing. Masks are not
// changed once made, so the answer is kept with the mask.
bool allOrNothing(cairo_surface_t* mask) {
    static const cairo_user_data_key_t KEY{};
    static int yes = 1;
    static int no = 0;
    if (const void* known = cairo_surface_get_user_data(mask, &KEY)) {
        return known == &yes;
    }
    cairo_surface_flush(mask);
    const std::uint8_t* levels = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const int width = cairo_image_surface_get_width(mask);
    bool binary = true;
    for (int y = 0; y < cairo_image_surface_get_height(mask) && binary; ++y) {
        const std::uint8_t* row = levels + std::ptrdiff_t(y) * stride;
        binary = std::all_of(row, row + width, [](std::uint8_t v) { return v == 0 || v == 255; });
    }
    cairo_surface_set_user_data(mask, &KEY, binary ? &yes : &no, nullptr);
    return binary;
}

bool drawFixed(const Canvas& canvas, const Target& t, std::int64_t x0, std::int64_t y0,
               std::int64_t x1, std::int64_t y1, std::uint32_t color, double alpha) {
    const int left = pixelEdge(std::min(x0, x1));
    const int top = pixelEdge(std::min(y0, y1));
    const PixelArea box{left, top, pixelEdge(std::max(x0, x1)) - left,
                        pixelEdge(std::max(y0, y1)) - top};
    const Solid solid(color, alpha, box.width);
    canvas.eachArea(t.surface,
                    [&](const PixelArea& limits) { draw(t.surface, box, limits, solid); });
    return true;
}

// The run of pixels of a row whose centres lie within `reach` of `centre` across the row:
// from `first` to `last`, empty when last < first.
struct Run {
    int first;
    int last;
};
Run runWithin(double centre, double reach) {
    return {int(std::ceil(centre - reach - 0.5)), int(std::floor(centre + reach - 0.5))};
}

// Draws the pixels of the rows of `limits` whose centres lie at a distance from (cx, cy), in
// target pixels, of at least `inner` (none when not above 0) and at most `outer`.
void drawAnnulus(cairo_surface_t* surface, double cx, double cy, double inner, double outer,
                 const PixelArea& limits, const Solid& solid) {
    const Run rows = runWithin(cy, outer);
    const PixelArea drawn = limits.intersected(surfaceArea(surface));
    const int top = std::max(drawn.y, rows.first);
    const int bottom = std::min(drawn.bottom(), rows.last + 1);
    if (drawn.empty() || top >= bottom) {
        return;
    }
    cairo_surface_flush(surface);
    for (int y = top; y < bottom; ++y) {
        const double across = y + 0.5 - cy;
        const double outerSquared = outer * outer - across * across;
        if (outerSquared < 0) {
            continue;
        }
        const Run run = runWithin(cx, std::sqrt(outerSquared));
        const double innerSquared = inner * inner - across * across;
        // The hole: centres strictly closer than `inner`.
        Run hole{run.last + 1, run.last};
        if (inner > 0 && innerSquared > 0) {
            const double reach = std::sqrt(innerSquared);
            hole = {int(std::floor(cx - reach - 0.5)) + 1, int(std::ceil(cx + reach - 0.5)) - 1};
        }
        for (const Run part : {Run{run.first, std::min(run.last, hole.first - 1)},
                               Run{std::max(run.first, hole.last + 1), run.last}}) {
            const int left = std::max(part.first, drawn.x);
            const int right = std::min(part.last + 1, drawn.right());
            if (left < right) {
                solid.over(rowAt(surface, left, y), right - left);
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, drawn.x, top, drawn.width, bottom - top);
}

}  // namespace

bool circle(const Canvas& canvas, double centreX, double centreY, double radius, double width,
            std::uint32_t color, double alpha) {
    Target t;
    if (!std::isfinite(radius + width) || radius < 0 || width < 0 || !target(canvas, t)) {
        return false;
    }
    // The centre on Cairo's grid, as the polygon Cairo would draw is placed.
    const double cx = double(t.fixedX(centreX)) / 256;
    const double cy = double(t.fixedY(centreY)) / 256;
    const double outer = radius + width / 2;
    const double inner = width > 0 ? radius - width / 2 : 0;
    const Solid solid(color, alpha, int(2 * outer) + 2);
    canvas.eachArea(t.surface, [&](const PixelArea& limits) {
        drawAnnulus(t.surface, cx, cy, inner, outer, limits, solid);
    });
    return true;
}

bool fill(const Canvas& canvas, double x0, double y0, double x1, double y1, std::uint32_t color,
          double alpha) {
    Target t;
    if (!target(canvas, t)) {
        return false;
    }
    return drawFixed(canvas, t, t.fixedX(x0), t.fixedY(y0), t.fixedX(x1), t.fixedY(y1), color,
                     alpha);
}

bool strokeSegment(const Canvas& canvas, double x0, double y0, double x1, double y1, double width,
                   std::uint32_t color, double alpha) {
    Target t;
    if ((x0 != x1 && y0 != y1) || !target(canvas, t)) {
        return false;
    }
    const std::int64_t half = toFixed(width / 2);
    const std::int64_t ax = t.fixedX(x0);
    const std::int64_t ay = t.fixedY(y0);
    const std::int64_t bx = t.fixedX(x1);
    const std::int64_t by = t.fixedY(y1);
    if (x0 == x1) {
        return drawFixed(canvas, t, ax - half, ay, ax + half, by, color, alpha);
    }
    return drawFixed(canvas, t, ax, ay - half, bx, by + half, color, alpha);
}

bool strokeRectangle(const Canvas& canvas, double x0, double y0, double x1, double y1, double width,
                     std::uint32_t color, double alpha) {
    Target t;
    if (!target(canvas, t)) {
        return false;
    }
    // Cairo offsets the path's points, already on its grid, by the half width on the grid.
    const std::int64_t half = toFixed(width / 2);
    const std::int64_t left = std::min(t.fixedX(x0), t.fixedX(x1));
    const std::int64_t right = std::max(t.fixedX(x0), t.fixedX(x1));
    const std::int64_t top = std::min(t.fixedY(y0), t.fixedY(y1));
    const std::int64_t bottom = std::max(t.fixedY(y0), t.fixedY(y1));
    if (right - left <= 2 * half || bottom - top <= 2 * half) {
        return false;
    }
    // The rows along the top and the bottom, then the columns between them.
    drawFixed(canvas, t, left - half, top - half, right + half, top + half, color, alpha);
    drawFixed(canvas, t, left - half, bottom - half, right + half, bottom + half, color, alpha);
    drawFixed(canvas, t, left - half, top + half, left + half, bottom - half, color, alpha);
    drawFixed(canvas, t, right - half, top + half, right + half, bottom - half, color, alpha);
    return true;
}

bool fillThrough(const Canvas& canvas, cairo_surface_t* mask, int left, int top,
                 std::uint32_t color, double alpha) {
    cairo_surface_t* surface = canvas.pixelTarget();
    if (surface == nullptr || !canvas.drawsOver() ||
        cairo_image_surface_get_format(mask) != CAIRO_FORMAT_A8 || !allOrNothing(mask)) {
        return false;
    }
    const Solid solid(color, alpha, cairo_image_surface_get_width(mask));
    canvas.eachArea(surface, [&](const PixelArea& limits) {
        drawThrough(surface, mask, left, top, limits, solid);
    });
    return true;
}

}  // namespace engine::pixel_box
