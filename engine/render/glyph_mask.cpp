/*
 * Draws unsmoothed text by rendering its glyphs once into an 8-bit mask and composing the colour
 * through that mask. Each paint works out the glyphs' positions relative to the mask's top-left
 * pixel and renders again only when these or the mask's size differ from the kept ones. Colour and
 * alpha enter only at the final fill, so changing them keeps the mask.
 */
#include "engine/render/glyph_mask.hpp"

#include <cairo.h>

#include <cmath>

#include "engine/render/canvas.hpp"

namespace engine {

GlyphMask::~GlyphMask() {
    cairo_surface_destroy(mask_);
}

void GlyphMask::reset() {
    // The surface stays allocated; since paint() turns away empty glyph lists, an empty kept_
    // never matches and forces a new rendering.
    kept_.clear();
}

bool GlyphMask::paint(const Canvas& canvas, cairo_scaled_font_t* font,
                      const std::vector<Glyph>& glyphs, double boxX, double boxY, double boxWidth,
                      double boxHeight, double margin, std::uint32_t color, double alpha) {
    const Transform& place = canvas.place();
    if (canvas.shiftTarget() == nullptr || glyphs.empty()) {
        return false;
    }
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(canvas.target(), &deviceX, &deviceY);
    // Where each glyph lands on the target, summed in the order Cairo sums it, and the mask's
    // top-left on a whole pixel of the target.
    auto onTargetX = [&](double x) { return (x + place.translateX) + deviceX; };
    auto onTargetY = [&](double y) { return (y + place.translateY) + deviceY; };
    const double left = std::floor(onTargetX(boxX) - margin);
    const double top = std::floor(onTargetY(boxY) - margin);
    // A target placed within a pixel would resample the mask.
    if (!std::isfinite(left + top) || deviceX != std::floor(deviceX) ||
        deviceY != std::floor(deviceY)) {
        return false;
    }
    thread_local std::vector<Glyph> placed;
    placed.clear();
    for (const Glyph& g : glyphs) {
        // Moving the text by whole pixels shifts left and top equally, so these differences, and
        // with them the mask, normally stay the same.
        placed.push_back({g.index, onTargetX(g.x) - left, onTargetY(g.y) - top});
    }
    // The extra 2 make up for the fraction that floor moved the left edge by: with boxWidth 10.5
    // and margin 1, the ink ends before 1 + 12.5 = 13.5, within 13 + 2 = 15.
    const int width = int(std::ceil(boxWidth + 2 * margin)) + 2;
    const int height = int(std::ceil(boxHeight + 2 * margin)) + 2;
    // The font is not compared, so another font with equal glyph indices and positions needs
    // reset() first.
    if (mask_ == nullptr || cairo_image_surface_get_width(mask_) != width ||
        cairo_image_surface_get_height(mask_) != height || placed != kept_) {
        cairo_surface_destroy(mask_);
        mask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* maskCr = cairo_create(mask_);
        cairo_set_scaled_font(maskCr, font);
        std::vector<cairo_glyph_t> cairoGlyphs;
        cairoGlyphs.reserve(placed.size());
        for (const Glyph& g : placed) {
            cairoGlyphs.push_back({g.index, g.x, g.y});
        }
        cairo_show_glyphs(maskCr, cairoGlyphs.data(), int(cairoGlyphs.size()));
        cairo_destroy(maskCr);
        cairo_surface_flush(mask_);
        kept_ = placed;
    }
    canvas.fillMask(mask_, int(left), int(top), color, alpha);
    return true;
}

}  // namespace engine
