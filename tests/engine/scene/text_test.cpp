/*
 * Checks the layout that Text reports (width, height, lines, hit area) and the pixels it leaves
 * once a Stage holding it has been drawn by a Renderer. Most tests use the pixel face, whose
 * characters each fill a square cell, so expected boxes follow from character counts. The probes
 * rely on the surface being cleared to black: whatever is lit was drawn by a node of the stage.
 * The last test draws the same strings directly with cairo and compares whole surfaces.
 */
#include "engine/scene/text.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/renderer.hpp"
#include "engine/scene/font_face.hpp"
#include "engine/scene/font_library.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

using testing::lit;
using testing::rgbAt;

// The default fill is pure red, so a fully covered pixel reads 255 in the red channel and a partly
// covered one reads less.
TextStyle pixel(double size, std::uint32_t fill = 0xFF0000) {
    return {.fontFamily = "Press Start 2P, monospace", .fontSize = size, .fill = fill};
}

class TextTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because the family named in pixel() has to be
    // registered before a Text looks it up.
    static void SetUpTestSuite() { testing::registerPixelFont(); }
};

struct Metric {
    std::string text;
    double size;
    double width;
    double height;
};

TEST_F(TextTest, PixelFaceIsOneEmPerCharacterAndPerLine) {
    // Width is characters times size: the last text has 10 characters in 11 bytes, the yen sign
    // taking two, and must measure 80, not 88.
    for (const Metric& m : std::vector<Metric>{{"[||||]100%", 8, 80, 8},
                                               {"[SHOP]", 8, 48, 8},
                                               {"KORVAN", 18, 108, 18},
                                               {"X", 10, 10, 10},
                                               {"S", 9, 9, 9},
                                               {"[\xC2\xA5$] 1,234", 8, 80, 8}}) {
        const Text text(m.text, pixel(m.size));
        EXPECT_DOUBLE_EQ(text.width(), m.width) << m.text;
        EXPECT_DOUBLE_EQ(text.height(), m.height) << m.text;
    }
}

TEST_F(TextTest, GlyphsAreCrispAndStayInsideTheirCells) {
    Stage stage;
    stage.emplaceChild<Text>("WM", pixel(8))->setPosition(10, 20);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    int litPixels = 0;
    // Two cells of 8 pixels from (10, 20) cover x 10 to 25 and y 20 to 27; the scan reaches
    // further on every side to catch spilled pixels.
    for (int y = 10; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (!lit(renderer, x, y)) {
                continue;
            }
            ++litPixels;
            EXPECT_TRUE(x >= 10 && x < 26 && y >= 20 && y < 28) << x << "," << y;
            EXPECT_EQ(rgbAt(renderer, x, y).r, 255) << "smoothed pixel at " << x << "," << y;
        }
    }
    // Without this, a text that drew nothing would pass, since the loop checks lit pixels only.
    EXPECT_GT(litPixels, 20);
}

TEST_F(TextTest, WrapsAtTheWrapWidthAndStacksLinesOneEmApart) {
    TextStyle style = pixel(8, 0xFFFFFF);
    // Room for 21 characters of 8 pixels. "Give me your money!" has 19, and adding " Then" would
    // make 24, or 192 pixels, so the word moves down.
    style.wordWrapWidth = 168;
    Text text("Give me your money! Then pay with your life!", style);
    EXPECT_EQ(text.lines(),
              (std::vector<std::string>{"Give me your money!", "Then pay with your", "life!"}));
    EXPECT_DOUBLE_EQ(text.height(), 24);
    EXPECT_DOUBLE_EQ(text.width(), 8 * 19);  // the widest line
}

TEST_F(TextTest, AnchorPlacesTheBoxAndTheHitArea) {
    Stage stage;
    auto* label = stage.emplaceChild<Text>("START", pixel(10));
    label->setAnchor(0.5, 0.5);
    label->setPosition(122.5, 157);
    // Hit points are relative to the label's own origin, so its position plays no part. The box is
    // 50 by 10, and centring it gives -25 to 25 across and -5 to 5 down.
    EXPECT_TRUE(label->hitsOwn({-25, -5}));
    EXPECT_TRUE(label->hitsOwn({24.9, 4.9}));
    EXPECT_FALSE(label->hitsOwn({25.1, 0}));
    EXPECT_FALSE(label->hitsOwn({0, -5.1}));
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    for (int y = 140; y < 175; ++y) {
        for (int x = 80; x < 170; ++x) {
            if (lit(renderer, x, y)) {
                // The box spans 97.5 to 147.5 on the surface, so the columns cut by its two
                // half-pixel edges, 97 and 147, are allowed as well.
                EXPECT_TRUE(x >= 97 && x < 148 && y >= 152 && y < 162) << x << "," << y;
            }
        }
    }
}

TEST_F(TextTest, SansFamilyResolvesToAProportionalSystemFace) {
    const TextStyle sans{.fontFamily = "Arial, sans-serif", .fontSize = 12, .bold = true};
    const Text narrow("iiii", sans);
    const Text wide("WWWW", sans);
    // A monospaced face would give both four-letter strings the same width.
    EXPECT_GT(wide.width(), narrow.width() * 1.5);
    EXPECT_GT(narrow.height(), 12);
    EXPECT_LT(narrow.height(), 16);
}

TEST_F(TextTest, CharactersTheFaceLacksOrBrokenBytesDoNotStopTheRest) {
    // The literals are split before "B" because a hex escape takes in every hex digit that
    // follows, and B is one.
    for (const std::string s : {"A\xE2\x98\x83"
                                "B",
                                "A\xFF\xFE"
                                "B"}) {
        Stage stage;
        auto* text = stage.emplaceChild<Text>(s, pixel(8));
        EXPECT_GE(text->width(), 16) << s;
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);
        // Any one of three points inside the first cell is enough to show that "A" was drawn.
        EXPECT_TRUE(lit(renderer, 3, 4) || lit(renderer, 4, 4) || lit(renderer, 2, 6)) << s;
    }
}

TEST_F(TextTest, AMalformedWrappedTextCostsOnlyItsOwnGlyphsNeverTheFrame) {
    Stage stage;
    // Made first, so that it shares its font with the malformed text made after it.
    stage.emplaceChild<Text>("WM", pixel(8))->setPosition(10, 20);
    TextStyle wrapped = pixel(8);
    // Five characters wide, so the first line is full after "A", a replacement, a space, "B" and
    // another replacement.
    wrapped.wordWrapWidth = 40;
    auto* broken = stage.emplaceChild<Text>(
        "A\xC3 B\xFF C\xED\xA0\x80 \xEF\xBF\xBE \xF4\x90\x80\x80", wrapped);
    broken->setPosition(100, 100);
    // Added last and so drawn after the malformed text: a cairo context left in an error state
    // ignores later drawing, and this square would be missing.
    stage.emplaceChild<Shape>()->rect(200, 150, 10, 10).fill(0x00FF00);
    Renderer renderer{testing::TEST_SURFACE};
    // The second frame shows that no failure is carried over from the first in anything kept
    // between frames.
    for (int frame = 1; frame <= 2; ++frame) {
        renderer.render(stage);
        int goodPixels = 0;
        for (int y = 20; y < 28; ++y) {
            for (int x = 10; x < 26; ++x) {
                goodPixels += lit(renderer, x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(goodPixels, 20) << "frame " << frame;
        EXPECT_EQ(rgbAt(renderer, 205, 155).g, 255) << "frame " << frame;
        // The malformed text keeps its valid characters: "A" on its first line.
        EXPECT_TRUE(lit(renderer, 103, 104) || lit(renderer, 104, 104) || lit(renderer, 102, 106))
            << "frame " << frame;
    }
    EXPECT_EQ(broken->lines().front(), "A\xEF\xBF\xBD B\xEF\xBF\xBD");
    // A new text in the same style still measures two cells of 8, so measuring works after the
    // malformed text.
    EXPECT_EQ(Text("XY", wrapped).width(), 16);
}

TEST_F(TextTest, ColourChangeKeepsTheLayout) {
    Stage stage;
    auto* text = stage.emplaceChild<Text>("||||", pixel(8, 0x00FF00));
    text->setFill(0xFFFF00);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    bool found = false;
    for (int x = 0; x < 32 && !found; ++x) {
        for (int y = 0; y < 8 && !found; ++y) {
            const auto c = rgbAt(renderer, x, y);
            // The first colour has no red, so a pixel with both red and green at 255 can only come
            // from the new fill.
            found = c.r == 255 && c.g == 255;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(text->width(), 32);
}

// The pixel face's text is composed through a kept mask; it must light the pixels, at the
// levels, that drawing its glyphs straight onto the surface does, wherever it stands within a
// pixel, and again after it moves.
TEST_F(TextTest, PixelTextShowsWhatItsGlyphsDrawnDirectlyShow) {
    struct Case {
        std::string text;
        double x, y, size, alpha;
    };
    // Whole and fractional positions, partial alpha, and texts cut by the surface: "EDGE" starts
    // above and left of it, while "x" reaches 242.6 across and 196.4 down on a 240 by 192 surface.
    const std::vector<Case> cases{
        {"[\xC2\xA5$] 1,234", 10, 20, 8, 1},  {"[||  ]50%", 10.3, 20.7, 8, 1},
        {"HALF", 10.5, 20.5, 8, 0.5},         {"EDGE", -3.25, -2.5, 8, 1},
        {"KORVAN", 100.49, 150.51, 18, 0.75}, {"x", 233.6, 187.4, 9, 1}};
    const auto face = FontLibrary::shared().resolve(pixel(8).fontFamily, false);
    // Stops here if another face was resolved, as the comparison is about the pixel face alone.
    ASSERT_TRUE(face->pixelFace());
    for (const Case& c : cases) {
        Stage stage;
        auto* text = stage.emplaceChild<Text>(c.text, pixel(c.size, 0x33CCFF));
        // The first frame is drawn elsewhere, at a different fraction of a pixel and full alpha,
        // so the compared frame comes from a text that has already been drawn and then moved.
        text->setPosition(c.x - 7.75, c.y + 3.5);
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);
        text->setPosition(c.x, c.y);
        text->setAlpha(c.alpha);
        renderer.render(stage);

        cairo_surface_t* expected = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, testing::TEST_SURFACE.width, testing::TEST_SURFACE.height);
        cairo_t* cr = cairo_create(expected);
        // A new image surface is transparent; painting it opaque black matches the renderer's
        // clear, which matters because the alpha byte is compared too.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_face(cr, face->cairoFace());
        cairo_set_font_size(cr, c.size);
        cairo_set_font_options(cr, options);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents);
        cairo_translate(cr, c.x, c.y);
        // cairo places text by its baseline, whereas a Text is positioned by the top of its box,
        // hence the step down by the ascent.
        cairo_move_to(cr, 0, extents.ascent);
        cairo_set_source_rgba(cr, 0x33 / 255.0, 0xCC / 255.0, 1, c.alpha);
        cairo_show_text(cr, c.text.c_str());
        cairo_font_options_destroy(options);
        cairo_destroy(cr);
        // cairo requires a flush before the surface's memory is read directly.
        cairo_surface_flush(expected);

        int differing = 0;
        int lit = 0;
        const unsigned char* data = cairo_image_surface_get_data(expected);
        for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
            for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
                std::uint32_t want = 0;
                // The stride counts bytes and may exceed the width times 4, so rows are found
                // through it.
                std::memcpy(&want, data + y * cairo_image_surface_get_stride(expected) + x * 4, 4);
                differing += renderer.pixel(x, y) != want;
                lit += (want & 0xFFFFFF) != 0;
            }
        }
        cairo_surface_destroy(expected);
        // Two blank surfaces would also agree, so the reference itself must show something.
        EXPECT_GT(lit, 10) << c.text;
        EXPECT_EQ(differing, 0) << c.text << " at " << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace engine
