#include "engine/render/canvas.hpp"

#include "engine/render/pixel_box.hpp"

namespace engine {

void Canvas::fillMask(cairo_surface_t* mask, int left, int top, unsigned color,
                      double alpha) const {
    if (pixel_box::fillThrough(*this, mask, left, top, color, alpha)) {
        return;
    }
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(target(), &deviceX, &deviceY);
    cairo_t* cr = cairo();
    cairo_save(cr);
    setColor(color, alpha);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, left - deviceX, top - deviceY);
    cairo_restore(cr);
}

}  // namespace engine
