#include "tools/assetgen/icon_art.hpp"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/palette.hpp"

namespace assetgen {

Canvas IconArt::app(int size) {
    // Drawn on a 32-unit grid and scaled: a night tile in a red neon frame, a crescent moon
    // and a sword.
    Canvas c(size, size, Canvas::Kind::Transparent);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_scale(cr, size / 32.0, size / 32.0);
    cairo_new_sub_path(cr);
    constexpr double R = 6;
    cairo_arc(cr, 32 - R, R, R, -M_PI / 2, 0);
    cairo_arc(cr, 32 - R, 32 - R, R, 0, M_PI / 2);
    cairo_arc(cr, R, 32 - R, R, M_PI / 2, M_PI);
    cairo_arc(cr, R, R, R, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 32);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.03, 0.09);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.22, 0.08, 0.30);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // A red neon frame inside the tile's edge.
    cairo_new_sub_path(cr);
    constexpr double F = 4;
    cairo_arc(cr, 28 - F, 4 + F, F, -M_PI / 2, 0);
    cairo_arc(cr, 28 - F, 28 - F, F, 0, M_PI / 2);
    cairo_arc(cr, 4 + F, 28 - F, F, M_PI / 2, M_PI);
    cairo_arc(cr, 4 + F, 4 + F, F, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    // At least one pixel wide, so that the smallest sizes keep the whole frame.
    cairo_set_line_width(cr, std::max(1.5, 32.0 / size));
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 0.75, 0.72);
    cairo_arc(cr, 12.5, 12.5, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.09, 0.05, 0.15);
    cairo_arc(cr, 14.5, 11, 4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.87, 0.93, 1);
    cairo_move_to(cr, 9, 25);
    cairo_line_to(cr, 24, 8);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 0.69, 0.13);
    cairo_move_to(cr, 8, 21);
    cairo_line_to(cr, 12.5, 25.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_move_to(cr, 6.5, 27.5);
    cairo_line_to(cr, 9.5, 24.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    return c;
}

}  // namespace assetgen
