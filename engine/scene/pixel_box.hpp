#pragma once

#include <cstdint>
#include <span>

#include "engine/scene/pixel_area.hpp"

struct _cairo;

namespace engine {

// Draws axis-aligned boxes straight into the pixels of the context's ARGB32 image target,
// unsmoothed, exactly as Cairo would: the same pixels at the same levels. Rain streaks, bars
// and plates are such boxes, and Cairo's set-up for each costs far more than the few pixels
// they cover. Each returns false, with nothing drawn, when the context is one that Cairo must
// draw for: a transform other than a plain shift, another operator or another target.
//
// `clip` lists the areas of the target, in its own pixels and not overlapping, that the
// context is clipped to; none means it is not clipped. The context's own clip is not looked
// at: asking Cairo for it costs more than the drawing.
namespace pixel_box {

// Fills the rectangle between two corners, given in user space.
bool fill(_cairo* cr, std::span<const PixelArea> clip, double x0, double y0, double x1, double y1,
          std::uint32_t color, double alpha);

// Strokes the horizontal or vertical segment from (x0, y0) to (x1, y1) with flat ends.
bool strokeSegment(_cairo* cr, std::span<const PixelArea> clip, double x0, double y0, double x1,
                   double y1, double width, std::uint32_t color, double alpha);

}  // namespace pixel_box

}  // namespace engine
