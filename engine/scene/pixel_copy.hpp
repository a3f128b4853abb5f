#pragma once

struct _cairo_surface;

namespace engine {
class Canvas;
}

namespace engine::pixel_copy {

// Copies an opaque ARGB32 image, drawn at its own size, sampled pixel for pixel and clipped to
// its own rectangle, straight into the pixels of the canvas's ARGB32 image target: the pixels
// Cairo gives it. The street and the rooms are such pictures, and Cairo's set-up for each costs
// more than copying their rows. The image's top-left corner lies at (x, y) in user space, and
// the rectangle drawn is `width` × `height` there.
//
// Returns false, with nothing drawn, when Cairo must draw it: a place other than a plain shift,
// a rectangle other than the image's size, another target, or a place within 1/64 of a pixel's
// half, where Cairo's sampling and its clip round differently. As for pixel_box, the canvas's
// clip areas are the only clip.
bool paint(const Canvas& canvas, _cairo_surface* image, double x, double y, double width,
           double height);

}  // namespace engine::pixel_copy
