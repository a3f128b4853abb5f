#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"
#include "engine/scene/placed_glyph.hpp"
#include "engine/scene/text_style.hpp"

struct _cairo_scaled_font;

namespace engine {

class FontFace;
class GlyphMask;

// A text on the stage, in one line or wrapped at the style's wrap width. Its box is the widest
// line's advance width by the number of lines times the font's ascent plus descent (one em per
// line for the pixel face), placed by an anchor; a press hits the box. Bytes that are not
// well-formed UTF-8 show as U+FFFD. Faces come from FontLibrary::shared().
class Text : public Node, private NodeDrawing {
public:
    explicit Text(std::string text = {}, TextStyle style = {});
    ~Text() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextStyle& style() const { return style_; }
    void setStyle(TextStyle style);
    // A new colour only: no new layout.
    void setFill(std::uint32_t color);
    void setAnchor(double anchorX, double anchorY);

    double width() const { return width_; }
    double height() const { return height_; }
    const std::vector<std::string>& lines() const { return lines_; }

    std::optional<Rect> ownBounds() const override;
    bool hitsOwn(Point local) const override;
    const NodeDrawing& drawing() const override { return *this; }

private:
    std::optional<Rect> inkBounds() const override;
    void paint(Canvas& canvas, double alpha) const override;

    using Glyph = PlacedGlyph;

    void layout();
    double measure(std::string_view line) const;
    Rect box() const;

    std::string text_;
    TextStyle style_;
    Point anchor_;
    std::shared_ptr<const FontFace> face_;
    _cairo_scaled_font* font_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<Glyph> glyphs_;  // every line's, relative to the box's top-left
    double width_ = 0;
    double height_ = 0;
    const std::unique_ptr<GlyphMask> mask_;
};

}  // namespace engine
