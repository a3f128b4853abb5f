#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/placed_glyph.hpp"

struct _cairo_surface;
struct _cairo_scaled_font;

namespace engine {

class Canvas;

// The coverage of an unsmoothed text's glyphs, kept as an 8-bit mask while the text, and its
// place within a pixel, stay the same: each frame then composes the colour through the mask in
// one step, instead of looking up and composing every glyph. The pixels are the ones that
// drawing the glyphs gives, since unsmoothed glyphs cover whole pixels, fully or not at all.
class GlyphMask {
public:
    using Glyph = PlacedGlyph;

    GlyphMask() = default;
    ~GlyphMask();
    GlyphMask(const GlyphMask&) = delete;
    GlyphMask& operator=(const GlyphMask&) = delete;

    // Lays the 0xRRGGBB colour at `alpha` through the glyphs (in the canvas's user space) of an
    // unsmoothed font, whose ink lies within `box` (user space) grown by `margin`. False, with
    // nothing drawn, when Cairo must draw them (see Canvas::shiftTarget).
    bool paint(const Canvas& canvas, _cairo_scaled_font* font, const std::vector<Glyph>& glyphs,
               double boxX, double boxY, double boxWidth, double boxHeight, double margin,
               std::uint32_t color, double alpha);
    // Forgets the kept mask (the glyphs changed).
    void reset();

private:
    _cairo_surface* mask_ = nullptr;
    // The glyphs as the kept mask holds them, relative to its top-left pixel.
    std::vector<Glyph> kept_;
};

}  // namespace engine
