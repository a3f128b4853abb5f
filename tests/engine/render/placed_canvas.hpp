#pragma once

#include <cairo.h>

#include <span>

#include "engine/render/canvas.hpp"

namespace engine::testing {

// A canvas whose place is the context's transform (a scale and a shift), as the renderer
// would keep it for a node drawn under that transform.
inline Canvas placedCanvas(cairo_t* cr, std::span<const PixelArea> clip = {}) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return Canvas(cr, Transform{m.xx, m.yy, m.x0, m.y0}, clip);
}

}  // namespace engine::testing
