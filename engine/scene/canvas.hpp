#pragma once

#include <cairo.h>

#include <span>

#include "engine/scene/pixel_area.hpp"

namespace engine {

// What a node draws on: a Cairo context whose transform places the node, and the areas of its
// target that the context is clipped to (none: not clipped). Only the scene's own sources
// include this header, so that game code never sees Cairo.
class Canvas {
public:
    explicit Canvas(cairo_t* cr, std::span<const PixelArea> clip = {}) : cr_(cr), clip_(clip) {}
    cairo_t* cairo() const { return cr_; }
    // In the target's pixels, not overlapping.
    std::span<const PixelArea> clip() const { return clip_; }

    // Sets the source to a 0xRRGGBB colour at the given alpha.
    void setColor(unsigned color, double alpha) const {
        cairo_set_source_rgba(cr_, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                              (color & 0xFF) / 255.0, alpha);
    }

private:
    cairo_t* cr_;
    std::span<const PixelArea> clip_;
};

}  // namespace engine
