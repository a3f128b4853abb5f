#include "engine/render/prescaled_image.hpp"

#include <cairo.h>

#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/render/pixel_copy.hpp"
#include "engine/scene/image.hpp"

namespace engine {

namespace {

// Larger pictures are resampled each frame rather than kept.
constexpr double MAX_KEPT_PIXELS = 1 << 20;

}  // namespace

PrescaledImage::~PrescaledImage() {
    cairo_surface_destroy(scaled_);
}

void PrescaledImage::reset() {
    kept_ = false;
}

bool PrescaledImage::paint(const Canvas& canvas, cairo_surface_t* source, Point sourceSize,
                           const Rect& drawn, double alpha) {
    // The picture's own transform on the target: its place, then its stretch.
    const Transform m = canvas.place().then(
        Transform{drawn.width / sourceSize.x, drawn.height / sourceSize.y, drawn.x, drawn.y});
    const double left = std::floor(m.translateX);
    const double top = std::floor(m.translateY);
    const Key key{m.scaleX, m.scaleY, m.translateX - left, m.translateY - top};
    const double keptPixels = (key.fractionX + sourceSize.x * m.scaleX + 1) *
                              (key.fractionY + sourceSize.y * m.scaleY + 1);
    if (!(m.scaleX > 0 && m.scaleY > 0) || !std::isfinite(left + top) ||
        !(keptPixels <= MAX_KEPT_PIXELS)) {
        return false;
    }
    if (!kept_ || !(key == key_)) {
        rescale(source, sourceSize, key);
        kept_ = true;
    }
    const int width = cairo_image_surface_get_width(scaled_);
    const int height = cairo_image_surface_get_height(scaled_);
    // The kept pixels lie on whole pixels of the target: at full opacity, copied or laid over.
    const Canvas onTarget = canvas.placedAt(Transform{});
    if (alpha >= 1 &&
        pixel_copy::paint(onTarget, scaled_, left, top, width, height,
                          keptOpaque_ ? pixel_copy::Compose::Copy : pixel_copy::Compose::Over)) {
        return true;
    }
    cairo_t* cr = onTarget.cairo();
    cairo_save(cr);
    cairo_set_source_surface(cr, scaled_, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (alpha >= 1 && keptOpaque_) {
        // Copied within its own rectangle, since a copy also clears where the source is not.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, left, top, width, height);
        cairo_clip(cr);
    }
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    return true;
}

void PrescaledImage::rescale(cairo_surface_t* source, Point sourceSize, const Key& key) {
    key_ = key;
    const int width = int(std::ceil(key.fractionX + sourceSize.x * key.scaleX));
    const int height = int(std::ceil(key.fractionY + sourceSize.y * key.scaleY));
    // A picture resized each frame keeps its surface while the size on screen allows.
    if (scaled_ == nullptr || cairo_image_surface_get_width(scaled_) != width ||
        cairo_image_surface_get_height(scaled_) != height) {
        cairo_surface_destroy(scaled_);
        scaled_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    cairo_t* cr = cairo_create(scaled_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Drawn as on screen, at the same place within a pixel; outside the picture stays clear.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_matrix_t m{key.scaleX, 0, 0, key.scaleY, key.fractionX, key.fractionY};
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, 0, 0, sourceSize.x, sourceSize.y);
    cairo_clip(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(scaled_);
    keptOpaque_ = everyPixelOpaque(scaled_);
}

}  // namespace engine
