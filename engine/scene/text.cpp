/*
 * Turns a string and a style into positioned glyphs and a box, and keeps both until the text or
 * style changes. Layout places glyphs from the box's top-left corner; the anchor is added only
 * when the box is asked for or painted, so a new anchor or colour needs no new layout. The setters
 * finish their work, layout included, before they call changed().
 */
#include "engine/scene/text.hpp"

#include <cairo.h>

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "engine/render/glyph_mask.hpp"
#include "engine/scene/font_face.hpp"
#include "engine/scene/font_library.hpp"
#include "engine/scene/utf8.hpp"
#include "engine/scene/word_wrap.hpp"

namespace engine {

namespace {

// The size goes into the font matrix and the other matrix stays identity, so extents and glyph
// positions come out in the text's own pixels. The caller owns the returned reference and must
// destroy it; the options are copied by Cairo and freed here.
cairo_scaled_font_t* createScaledFont(const FontFace& face, double size) {
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // Whole-pixel advances and line boxes; the pixel face's glyphs are drawn unsmoothed and
    // unhinted, since its outlines already sit on its own pixel grid.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    if (face.pixelFace()) {
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    } else {
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    }
    cairo_scaled_font_t* font =
        cairo_scaled_font_create(face.cairoFace(), &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    return font;
}

}  // namespace

// The mask has to exist before the body runs, because layout() resets it.
Text::Text(std::string text, TextStyle style)
    : text_(std::move(text)), style_(std::move(style)), mask_(std::make_unique<GlyphMask>()) {
    layout();
}

Text::~Text() {
    cairo_scaled_font_destroy(font_);
}

void Text::setText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        layout();
        changed();
    }
}

// The new style is not compared with the old one, so every call lays the text out again; setFill()
// is the cheap way to recolour.
void Text::setStyle(TextStyle style) {
    style_ = std::move(style);
    layout();
    changed();
}

void Text::setFill(std::uint32_t color) {
    if (color != style_.fill) {
        style_.fill = color;
        changed();
    }
}

void Text::setAnchor(double anchorX, double anchorY) {
    if (anchor_.x != anchorX || anchor_.y != anchorY) {
        anchor_ = {anchorX, anchorY};
        changed();
    }
}

double Text::measure(std::string_view line) const {
    cairo_text_extents_t extents;
    // Cairo wants a zero-terminated string, which a view into a longer line is not.
    std::string s(line);
    cairo_scaled_font_text_extents(font_, s.c_str(), &extents);
    // A font in an error state gives a width of 0.
    if (cairo_scaled_font_status(font_) != CAIRO_STATUS_SUCCESS) {
        return 0;
    }
    return extents.x_advance;
}

void Text::layout() {
    face_ = FontLibrary::shared().resolve(style_.fontFamily, style_.bold);
    // On the first layout font_ is still null, which Cairo's destroy ignores. The new font must be
    // in place before the wrapping below, since measure() reads font_.
    cairo_scaled_font_destroy(font_);
    font_ = createScaledFont(*face_, style_.fontSize);

    cairo_font_extents_t fontExtents;
    cairo_scaled_font_extents(font_, &fontExtents);
    const double lineHeight = fontExtents.ascent + fontExtents.descent;

    // Cleaned before it is measured: a malformed text would put the font, which Cairo shares
    // between every text of the same face and size, into an error state for good.
    std::string clean = replaceInvalidUtf8(text_);
    lines_ = style_.wordWrapWidth ? wrapWords(clean, *style_.wordWrapWidth,
                                              [this](std::string_view s) { return measure(s); })
                                  : std::vector<std::string>{std::move(clean)};
    glyphs_.clear();
    mask_->reset();
    width_ = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // With ascent 7 and descent 1, the baselines lie at 7, 15, 23, and two lines make a box 16
        // high.
        const double baseline = double(i) * lineHeight + fontExtents.ascent;
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        // A null glyph pointer makes Cairo allocate the array, so it is freed below. A line that
        // fails here adds no glyphs but still counts towards the height.
        const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
            font_, 0, baseline, lines_[i].data(), int(lines_[i].size()), &glyphs, &count, nullptr,
            nullptr, nullptr);
        if (status == CAIRO_STATUS_SUCCESS) {
            for (int g = 0; g < count; ++g) {
                glyphs_.push_back({glyphs[g].index, glyphs[g].x, glyphs[g].y});
            }
            cairo_glyph_free(glyphs);
        }
        width_ = std::max(width_, measure(lines_[i]));
    }
    height_ = double(lines_.size()) * lineHeight;
}

Rect Text::box() const {
    // An anchor of 0.5 on a width of 40 puts the left edge at -20, so the node's origin falls on
    // the middle of the box.
    return {-anchor_.x * width_, -anchor_.y * height_, width_, height_};
}

// There is a box even for an empty text: it still has one line, so the box is zero wide and one
// line high.
std::optional<Rect> Text::ownBounds() const {
    return box();
}

std::optional<Rect> Text::inkBounds() const {
    // Glyphs may reach past the line boxes; one em around them holds any ink.
    const Rect b = box();
    const double em = style_.fontSize;
    // A 40 by 8 box at size 8 grows to 56 by 24.
    return Rect{b.x - em, b.y - em, b.width + 2 * em, b.height + 2 * em};
}

bool Text::hitsOwn(Point local) const {
    return box().contains(local.x, local.y);
}

void Text::paint(Canvas& canvas, double alpha) const {
    if (glyphs_.empty()) {
        return;
    }
    // Shared by every text painted on this thread, so its capacity is reused from call to call;
    // its contents last only until the next paint.
    thread_local std::vector<Glyph> placed;
    placed.clear();
    const Rect b = box();
    for (const Glyph& g : glyphs_) {
        placed.push_back({g.index, g.x + b.x, g.y + b.y});
    }
    // The pixel face's unsmoothed glyphs may be composed through a kept mask; one em around
    // the box holds any ink.
    canvas.showGlyphs(font_, placed, face_->pixelFace() ? mask_.get() : nullptr,
                      {b.x, b.y, width_, height_}, style_.fontSize, style_.fill, alpha);
}

}  // namespace engine
