#pragma once

#include <cairo.h>

namespace engine {

// What a node draws on: a Cairo context whose transform places the node. Only the scene's own
// sources include this header, so that game code never sees Cairo.
class Canvas {
public:
    explicit Canvas(cairo_t* cr) : cr_(cr) {}
    cairo_t* cairo() const { return cr_; }

    // Sets the source to a 0xRRGGBB colour at the given alpha.
    void setColor(unsigned color, double alpha) const {
        cairo_set_source_rgba(cr_, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                              (color & 0xFF) / 255.0, alpha);
    }

private:
    cairo_t* cr_;
};

}  // namespace engine
