#pragma once

#include <cstdint>

struct _cairo_surface;

namespace engine {

class Canvas;

// Draws axis-aligned boxes into the pixels of the canvas's ARGB32 image target through pixman,
// unsmoothed, exactly as Cairo would: Cairo finds the same pixels and hands them to pixman the
// same way. Rain streaks, bars and plates are such boxes, and Cairo's set-up for each costs far
// more than the few pixels they cover. Each returns false, with nothing drawn, when the canvas is
// one that Cairo must draw for: a place other than a plain shift, another operator or another
// target.
//
// The canvas's clip areas are the only clip: the context's own is not looked at, as asking
// Cairo for it costs more than the drawing.
namespace pixel_box {

// Fills the rectangle between two corners, given in user space.
bool fill(const Canvas& canvas, double x0, double y0, double x1, double y1, std::uint32_t color,
          double alpha);

// Strokes the horizontal or vertical segment from (x0, y0) to (x1, y1) with flat ends.
bool strokeSegment(const Canvas& canvas, double x0, double y0, double x1, double y1, double width,
                   std::uint32_t color, double alpha);

// Strokes the outline of the rectangle between two corners, given in user space, with mitred
// corners: four boxes. False, with nothing drawn, also when the line is as wide as the
// rectangle, which leaves no hole inside.
bool strokeRectangle(const Canvas& canvas, double x0, double y0, double x1, double y1, double width,
                     std::uint32_t color, double alpha);

// Fills the disc of `radius` around (centreX, centreY), given in user space, or with a `width`
// above 0 strokes its circle: draws the pixels whose centres lie within the disc, or within
// width / 2 of the circle. Cairo, which draws a circle as a polygon close to it, gives the same
// pixels but for centres a hair from an edge; small rings it strokes are filled in, and keep
// their hole here.
bool circle(const Canvas& canvas, double centreX, double centreY, double radius, double width,
            std::uint32_t color, double alpha);

// Fills through an unsmoothed A8 mask whose top-left pixel lies on the target's pixel (left,
// top): where the mask is full the colour is laid as `fill` lays it, elsewhere nothing. Text and
// figures kept as masks are drawn so. False, with nothing drawn, also when the mask holds levels
// other than none and full.
bool fillThrough(const Canvas& canvas, _cairo_surface* mask, int left, int top, std::uint32_t color,
                 double alpha);

}  // namespace pixel_box

}  // namespace engine
