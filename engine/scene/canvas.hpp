#pragma once

#include <cairo.h>

namespace engine {

// What a node draws on: a Cairo context whose transform places the node. Only the scene's own
// sources include this header, so that game code never sees Cairo.
class Canvas {
public:
    explicit Canvas(cairo_t* cr) : cr_(cr) {}
    cairo_t* cairo() const { return cr_; }

private:
    cairo_t* cr_;
};

}  // namespace engine
