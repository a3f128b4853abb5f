#pragma once

#include <cairo.h>

#include <span>
#include <vector>

#include "engine/scene/pixel_area.hpp"
#include "engine/scene/placed_glyph.hpp"
#include "engine/scene/point.hpp"
#include "engine/scene/rect.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class GlyphMask;
class PrescaledImage;

// Areas of a context's target to clip the context to before anything draws on it through
// Cairo. Clipping to many areas costs more than most frames' drawing through Cairo, and many
// frames draw straight into the pixels only: the clip is set when a drawing first asks for the
// context.
class DeferredClip {
public:
    explicit DeferredClip(std::span<const PixelArea> areas) : areas_(areas) {}

    void apply(cairo_t* cr) {
        if (applied_) {
            return;
        }
        applied_ = true;
        cairo_identity_matrix(cr);
        for (const PixelArea& area : areas_) {
            cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        }
        cairo_clip(cr);
    }

private:
    std::span<const PixelArea> areas_;
    bool applied_ = false;
};

// What a node draws on: a Cairo context, the node's place on the context's target, and the
// areas of that target drawing is limited to (none: not limited). The renderer keeps each
// node's place itself, so that a node drawn straight into the pixels costs no Cairo state;
// only a node that draws through Cairo has the context's transform set, and a deferred clip
// applied, by asking for it.
// Only the engine's drawing sources include this header, so that game code never sees Cairo.
class Canvas {
public:
    // `deferred`, when given, clips the context to areas holding `clip`.
    Canvas(cairo_t* cr, const Transform& place, std::span<const PixelArea> clip = {},
           DeferredClip* deferred = nullptr)
        : cr_(cr), place_(place), clip_(clip), deferred_(deferred) {}

    // The context, its transform set to the node's place. A node that changes any other state
    // of it restores that state before it returns.
    cairo_t* cairo() const {
        if (deferred_ != nullptr) {
            deferred_->apply(cr_);
        }
        const cairo_matrix_t m = matrix();
        cairo_set_matrix(cr_, &m);
        return cr_;
    }
    // The node's place as a Cairo transform.
    cairo_matrix_t matrix() const {
        cairo_matrix_t m;
        cairo_matrix_init(&m, place_.scaleX, 0, 0, place_.scaleY, place_.translateX,
                          place_.translateY);
        return m;
    }
    // Maps the node's coordinates onto the target, before the target's device offset.
    const Transform& place() const { return place_; }
    // The surface drawn on.
    cairo_surface_t* target() const { return cairo_get_group_target(cr_); }
    // The surface drawn on when its pixels may be written straight: an ARGB32 image at one
    // pixel per unit. Nothing otherwise.
    cairo_surface_t* pixelTarget() const {
        cairo_surface_t* surface = target();
        double scaleX = 1;
        double scaleY = 1;
        cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
        const bool argbImage = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                               cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
        return argbImage && scaleX == 1 && scaleY == 1 ? surface : nullptr;
    }
    // Drawing with the operator Cairo composes with by default.
    bool drawsOver() const { return cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER; }
    // Where drawing placed in target pixels may be laid straight into the pixels, as Cairo would
    // lay it: the pixel target, drawn over. Nothing otherwise: Cairo must draw.
    cairo_surface_t* overTarget() const { return drawsOver() ? pixelTarget() : nullptr; }
    // The same for drawing placed by the canvas's place, which must be a plain shift.
    cairo_surface_t* shiftTarget() const {
        return place_.scaleX == 1 && place_.scaleY == 1 ? overTarget() : nullptr;
    }
    // In the target's pixels, not overlapping.
    std::span<const PixelArea> clip() const { return clip_; }
    // Calls `draw` with each area of the image target `surface` that drawing is limited to:
    // each clip area, or the whole surface when there is no clip.
    template <class Draw>
    void eachArea(cairo_surface_t* surface, const Draw& draw) const {
        if (clip_.empty()) {
            draw(PixelArea{0, 0, cairo_image_surface_get_width(surface),
                           cairo_image_surface_get_height(surface)});
        }
        for (const PixelArea& area : clip_) {
            draw(area);
        }
    }

    // The same canvas for a drawing placed by `place`.
    Canvas placedAt(const Transform& place) const { return Canvas(cr_, place, clip_, deferred_); }
    // The same canvas with the node's place shifted by (x, y) target pixels.
    Canvas shifted(double x, double y) const {
        Transform moved = place_;
        moved.translateX += x;
        moved.translateY += y;
        return placedAt(moved);
    }

    // Lays the colour through the A8 mask whose top-left pixel lies on the target's pixel (left,
    // top): through pixman where the mask holds only none and full and the target's pixels may
    // be written straight, through Cairo otherwise.
    void fillMask(cairo_surface_t* mask, int left, int top, unsigned color, double alpha) const;

    // Lays the ARGB32 picture `pixels` of `size` pixels (`opaque`: all of them opaque) over
    // `drawn` in the node's space, at the given alpha: copied through pixman when sampled pixel
    // for pixel, as kept by `prescaled` when stretched, through Cairo where neither can.
    // Pixel art at its own size stays crisp even at fractional positions; anything resized on
    // screen is smoothed.
    void drawPicture(cairo_surface_t* pixels, Point size, bool opaque, const Rect& drawn,
                     double alpha, PrescaledImage& prescaled) const;

    // Shows the glyphs of `font`, placed in the node's space, in a 0xRRGGBB colour: through
    // `mask`, kept for them, when one is given (an unsmoothed font) and the canvas allows, through
    // Cairo otherwise. Their ink lies within `box` grown by `margin`.
    void showGlyphs(cairo_scaled_font_t* font, const std::vector<PlacedGlyph>& glyphs,
                    GlyphMask* mask, const Rect& box, double margin, unsigned color,
                    double alpha) const;

    // Sets the source to a 0xRRGGBB colour at the given alpha.
    void setColor(unsigned color, double alpha) const {
        cairo_set_source_rgba(cr_, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                              (color & 0xFF) / 255.0, alpha);
    }

private:
    cairo_t* cr_;
    Transform place_;
    std::span<const PixelArea> clip_;
    DeferredClip* deferred_;
};

}  // namespace engine
