#pragma once

struct _cairo_font_face;

namespace engine {

// A face ready for drawing: the Cairo face and whether it is a pixel face, drawn without
// smoothing so that its glyphs stay crisp.
class FontFace {
public:
    FontFace(_cairo_font_face* face, bool pixelFace);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    _cairo_font_face* cairoFace() const { return face_; }
    bool pixelFace() const { return pixelFace_; }

private:
    _cairo_font_face* face_;
    bool pixelFace_;
};

}  // namespace engine
