#include "engine/render/pixel_box.hpp"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/render/pixman_view.hpp"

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
    t.surface = canvas.shiftTarget();
    if (t.surface == nullptr || pixman_view::of(t.surface) == nullptr) {
        return false;
    }
    cairo_surface_get_device_offset(t.surface, &t.deviceX, &t.deviceY);
    t.transformX = place.translateX;
    t.transformY = place.translateY;
    return true;
}

PixelArea surfaceArea(cairo_surface_t* surface) {
    return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

// A solid colour as pixman's source, kept for the last few colours drawn: the rain lays hundreds
// of boxes in a few colours each frame.
pixman_image_t* solidSource(const pixman_color_t& color) {
    struct Kept {
        pixman_color_t color{};
        pixman_image_t* image = nullptr;
    };
    struct Cache {
        std::array<Kept, 8> kept;
        std::size_t next = 0;
        ~Cache() {
            for (const Kept& k : kept) {
                if (k.image != nullptr) {
                    pixman_image_unref(k.image);
                }
            }
        }
    };
    thread_local Cache cache;
    for (const Kept& k : cache.kept) {
        if (k.image != nullptr && k.color.red == color.red && k.color.green == color.green &&
            k.color.blue == color.blue && k.color.alpha == color.alpha) {
            return k.image;
        }
    }
    Kept& slot = cache.kept[cache.next++ % cache.kept.size()];
    if (slot.image != nullptr) {
        pixman_image_unref(slot.image);
    }
    slot = {color, pixman_image_create_solid_fill(&color)};
    return slot.image;
}

// A colour laid through pixman over boxes of the canvas's target, within each area drawing is
// limited to.
class Solid {
public:
    Solid(const Canvas& canvas, cairo_surface_t* surface, std::uint32_t color, double alpha)
        : canvas_(canvas),
          surface_(surface),
          target_(pixman_view::of(surface)),
          color_(pixman_view::color(color, alpha)) {
        cairo_surface_flush(surface);
    }
    Solid(const Solid&) = delete;
    Solid& operator=(const Solid&) = delete;

    // The box of pixels.
    void fill(const PixelArea& box) {
        canvas_.eachArea(surface_, [&](const PixelArea& limits) {
            compose(nullptr, 0, 0, box.intersected(limits).intersected(surfaceArea(surface_)));
        });
    }
    // Boxes of pixels that do not overlap, held by `extent`, in one drawing per area.
    void fill(std::span<const pixman_box32_t> boxes, const PixelArea& extent) {
        if (boxes.empty()) {
            return;
        }
        pixman_region32_t all;
        pixman_region32_init_rects(&all, boxes.data(), int(boxes.size()));
        canvas_.eachArea(surface_, [&](const PixelArea& limits) {
            const PixelArea drawn = extent.intersected(limits).intersected(surfaceArea(surface_));
            if (drawn.empty()) {
                return;
            }
            pixman_region32_t inside;
            pixman_region32_init(&inside);
            pixman_region32_intersect_rect(&inside, &all, drawn.x, drawn.y, unsigned(drawn.width),
                                           unsigned(drawn.height));
            pixman_image_set_clip_region32(target_, &inside);
            compose(nullptr, 0, 0, drawn);
            pixman_image_set_clip_region32(target_, nullptr);
            pixman_region32_fini(&inside);
        });
        pixman_region32_fini(&all);
    }
    // Through the A8 mask whose top-left pixel lies on the target's (left, top).
    void fillThrough(cairo_surface_t* mask, int left, int top) {
        pixman_image_t* levels = pixman_view::of(mask);
        const PixelArea placed{left, top, cairo_image_surface_get_width(mask),
                               cairo_image_surface_get_height(mask)};
        canvas_.eachArea(surface_, [&](const PixelArea& limits) {
            compose(levels, left, top,
                    placed.intersected(limits).intersected(surfaceArea(surface_)));
        });
    }

private:
    // Lays the colour over `drawn`, through the mask whose top-left pixel lies on (left, top)
    // when there is one.
    void compose(pixman_image_t* mask, int left, int top, const PixelArea& drawn) {
        if (drawn.empty()) {
            return;
        }
        if (mask == nullptr && color_.alpha == 0xFFFF) {
            // An opaque colour replaces what lies under it.
            const pixman_box32_t box{drawn.x, drawn.y, drawn.right(), drawn.bottom()};
            pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &color_, 1, &box);
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, solidSource(color_), mask, target_, 0, 0,
                                     drawn.x - left, drawn.y - top, drawn.x, drawn.y, drawn.width,
                                     drawn.height);
        }
        cairo_surface_mark_dirty_rectangle(surface_, drawn.x, drawn.y, drawn.width, drawn.height);
    }

    const Canvas& canvas_;
    cairo_surface_t* surface_;
    pixman_image_t* target_;
    pixman_color_t color_;
};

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

PixelArea boxOf(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const int left = pixelEdge(std::min(x0, x1));
    const int top = pixelEdge(std::min(y0, y1));
    return {left, top, pixelEdge(std::max(x0, x1)) - left, pixelEdge(std::max(y0, y1)) - top};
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

// Draws the pixels of the rows of `surface` whose centres lie at a distance from (cx, cy), in
// target pixels, of at least `inner` (none when not above 0) and at most `outer`.
void drawAnnulus(cairo_surface_t* surface, double cx, double cy, double inner, double outer,
                 Solid& solid) {
    const Run rows = runWithin(cy, outer);
    const PixelArea drawn = surfaceArea(surface);
    const int top = std::max(drawn.y, rows.first);
    const int bottom = std::min(drawn.bottom(), rows.last + 1);
    if (top >= bottom) {
        return;
    }
    thread_local std::vector<pixman_box32_t> runs;
    runs.clear();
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
                runs.push_back({left, y, right, y + 1});
            }
        }
    }
    solid.fill(runs, {drawn.x, top, drawn.width, bottom - top});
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
    Solid solid(canvas, t.surface, color, alpha);
    drawAnnulus(t.surface, cx, cy, inner, outer, solid);
    return true;
}

bool fill(const Canvas& canvas, double x0, double y0, double x1, double y1, std::uint32_t color,
          double alpha) {
    Target t;
    if (!target(canvas, t)) {
        return false;
    }
    Solid(canvas, t.surface, color, alpha)
        .fill(boxOf(t.fixedX(x0), t.fixedY(y0), t.fixedX(x1), t.fixedY(y1)));
    return true;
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
    Solid(canvas, t.surface, color, alpha)
        .fill(x0 == x1 ? boxOf(ax - half, ay, ax + half, by) : boxOf(ax, ay - half, bx, by + half));
    return true;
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
    Solid solid(canvas, t.surface, color, alpha);
    solid.fill(boxOf(left - half, top - half, right + half, top + half));
    solid.fill(boxOf(left - half, bottom - half, right + half, bottom + half));
    solid.fill(boxOf(left - half, top + half, left + half, bottom - half));
    solid.fill(boxOf(right - half, top + half, right + half, bottom - half));
    return true;
}

bool fillThrough(const Canvas& canvas, cairo_surface_t* mask, int left, int top,
                 std::uint32_t color, double alpha) {
    cairo_surface_t* surface = canvas.overTarget();
    if (surface == nullptr || cairo_image_surface_get_format(mask) != CAIRO_FORMAT_A8 ||
        !allOrNothing(mask) || pixman_view::of(surface) == nullptr ||
        pixman_view::of(mask) == nullptr) {
        return false;
    }
    cairo_surface_flush(mask);
    Solid(canvas, surface, color, alpha).fillThrough(mask, left, top);
    return true;
}

}  // namespace engine::pixel_box
