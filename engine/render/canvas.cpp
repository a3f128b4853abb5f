/*
 * Lays masks, pictures and glyphs on the target. Each drawing first offers the work to a helper
 * for a special case, whose true result means it is done, and otherwise draws through Cairo. That
 * fallback keeps its state changes between save and restore, so the context comes back with the
 * node's transform set.
 */
#include "engine/render/canvas.hpp"

#include <cmath>

#include "engine/render/glyph_mask.hpp"
#include "engine/render/pixel_box.hpp"
#include "engine/render/pixel_copy.hpp"
#include "engine/render/prescaled_image.hpp"

namespace engine {

void Canvas::fillMask(cairo_surface_t* mask, int left, int top, unsigned color,
                      double alpha) const {
    if (pixel_box::fillThrough(*this, mask, left, top, color, alpha)) {
        return;
    }
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(target(), &deviceX, &deviceY);
    // Asked for before the save: a deferred clip is applied only once, so the restore would drop
    // it for later drawings if it were set inside.
    cairo_t* cr = cairo();
    cairo_save(cr);
    setColor(color, alpha);
    cairo_identity_matrix(cr);
    // Cairo adds the device offset to where it draws, so it is taken off here: with left 30 and an
    // offset of -100, the mask is placed at 130 and lands on pixel 30.
    cairo_mask_surface(cr, mask, left - deviceX, top - deviceY);
    cairo_restore(cr);
}

// Only lengths decide whether the picture is resized, so mirroring alone does not count: 16 pixels
// drawn 8 wide under a scaleX of -2 still span 16.
void Canvas::drawPicture(cairo_surface_t* pixels, Point size, bool opaque, const Rect& drawn,
                         double alpha, PrescaledImage& prescaled) const {
    // Whether the picture's size on screen differs from its own.
    const bool resized = std::abs(std::abs(place_.scaleX * drawn.width) - size.x) >= 1e-9 ||
                         std::abs(std::abs(place_.scaleY * drawn.height) - size.y) >= 1e-9;
    // At full opacity, sampled pixel for pixel, its rows are laid over the target's, or
    // copied when it is opaque.
    if (!resized && alpha >= 1 &&
        pixel_copy::paint(*this, pixels, drawn.x, drawn.y, drawn.width, drawn.height,
                          opaque ? pixel_copy::Compose::Copy : pixel_copy::Compose::Over)) {
        return;
    }
    if (resized && prescaled.paint(*this, pixels, size, drawn, alpha)) {
        return;
    }
    cairo_t* cr = cairo();
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, drawn.x, drawn.y);
    cairo_scale(cr, drawn.width / size.x, drawn.height / size.y);
    cairo_rectangle(cr, 0, 0, size.x, size.y);
    // The padded source has no end, so this clip is what keeps the paint inside `drawn`.
    cairo_clip(cr);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Smoothing samples past the border; without padding it would mix in transparency there and
    // fade the edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, resized ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // An opaque picture at full opacity, sampled pixel for pixel, covers whole pixels with
    // opaque ones: copying them gives what blending would.
    if (!resized && alpha >= 1 && opaque) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void Canvas::showGlyphs(cairo_scaled_font_t* font, const std::vector<PlacedGlyph>& glyphs,
                        GlyphMask* mask, const Rect& box, double margin, unsigned color,
                        double alpha) const {
    if (mask != nullptr && mask->paint(*this, font, glyphs, box.x, box.y, box.width, box.height,
                                       margin, color, alpha)) {
        return;
    }
    cairo_t* cr = cairo();
    cairo_save(cr);
    setColor(color, alpha);
    // Kept per thread to reuse its storage, hence the clear before each filling.
    thread_local std::vector<cairo_glyph_t> cairoGlyphs;
    cairoGlyphs.clear();
    for (const PlacedGlyph& g : glyphs) {
        cairoGlyphs.push_back({g.index, g.x, g.y});
    }
    cairo_set_scaled_font(cr, font);
    cairo_show_glyphs(cr, cairoGlyphs.data(), int(cairoGlyphs.size()));
    cairo_restore(cr);
}

}  // namespace engine
