#pragma once

struct _cairo_surface;

namespace engine {
class Canvas;
}

namespace engine::pixel_copy {

// How the image's pixels meet the target's: copied over them (an opaque image, or Cairo's
// "source" operator), or laid over them as premultiplied pixels ("over").
enum class Compose { Copy, Over };

// Lays an ARGB32 image, drawn at its own size, sampled pixel for pixel and clipped to its own
// rectangle, into the pixels of the canvas's ARGB32 image target at full opacity through pixman,
// as Cairo composes it: the pixels Cairo gives it. The street, the rooms, the heroine and blurred
// layers are such pictures, and Cairo's set-up for each costs more than laying their rows. The
// image's top-left corner lies at (x, y) in the canvas's user space, and the rectangle drawn is
// `width` × `height` there.
//
// Returns false, with nothing drawn, when Cairo must draw it: a place other than a plain shift,
// a rectangle other than the image's size, another target, another operator than Cairo's default,
// or a place within 1/64 of a pixel's half, where Cairo's sampling and its clip round differently.
// As for pixel_box, the canvas's clip areas are the only clip.
// The whole pixels a picture sampled pixel for pixel is shifted by when its corner lies at `at`
// on the surface; false within 1/64 of a pixel's half, where that is not certain.
bool wholeShift(double at, int& shift);

bool paint(const Canvas& canvas, _cairo_surface* image, double x, double y, double width,
           double height, Compose compose);

}  // namespace engine::pixel_copy
