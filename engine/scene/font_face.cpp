/*
 * Takes over one reference to the Cairo face and drops it on destruction.
 */
#include "engine/scene/font_face.hpp"

#include <cairo.h>

namespace engine {

FontFace::FontFace(cairo_font_face_t* face, bool pixelFace) : face_(face), pixelFace_(pixelFace) {}

FontFace::~FontFace() {
    cairo_font_face_destroy(face_);
}

}  // namespace engine
