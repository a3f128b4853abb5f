#pragma once

#include <cstdint>

struct _cairo_surface;
union pixman_image;
struct pixman_color;

// pixman draws the fills, masks and composites that Cairo itself hands to it, without Cairo's
// set-up for each drawing, and so gives Cairo's pixels.
namespace engine::pixman_view {

// pixman's view of the pixels of an ARGB32 or A8 Cairo image surface, made when first asked
// for and kept with the surface for as long as it lives; null when it cannot be made.
pixman_image* of(_cairo_surface* surface);

// A 0xRRGGBB colour at an opacity, premultiplied in 16 bits as Cairo keeps a colour.
pixman_color color(std::uint32_t rgb, double alpha);

}  // namespace engine::pixman_view
