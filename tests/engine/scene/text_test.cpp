#include "engine/scene/text.hpp"

#include <gtest/gtest.h>

#include "engine/scene/renderer.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

using testing::lit;
using testing::rgbAt;

TextStyle pixel(double size, std::uint32_t fill = 0xFF0000) {
    return {.fontFamily = "Press Start 2P, monospace", .fontSize = size, .fill = fill};
}

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::registerPixelFont(); }
};

struct Metric {
    std::string text;
    double size;
    double width;
    double height;
};

TEST_F(TextTest, PixelFaceIsOneEmPerCharacterAndPerLine) {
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
    EXPECT_GT(litPixels, 20);
}

TEST_F(TextTest, WrapsAtTheWrapWidthAndStacksLinesOneEmApart) {
    TextStyle style = pixel(8, 0xFFFFFF);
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
    EXPECT_TRUE(label->hitsOwn({-25, -5}));
    EXPECT_TRUE(label->hitsOwn({24.9, 4.9}));
    EXPECT_FALSE(label->hitsOwn({25.1, 0}));
    EXPECT_FALSE(label->hitsOwn({0, -5.1}));
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    for (int y = 140; y < 175; ++y) {
        for (int x = 80; x < 170; ++x) {
            if (lit(renderer, x, y)) {
                EXPECT_TRUE(x >= 97 && x < 148 && y >= 152 && y < 162) << x << "," << y;
            }
        }
    }
}

TEST_F(TextTest, SansFamilyResolvesToAProportionalSystemFace) {
    const TextStyle sans{.fontFamily = "Arial, sans-serif", .fontSize = 12, .bold = true};
    const Text narrow("iiii", sans);
    const Text wide("WWWW", sans);
    EXPECT_GT(wide.width(), narrow.width() * 1.5);
    EXPECT_GT(narrow.height(), 12);
    EXPECT_LT(narrow.height(), 16);
}

TEST_F(TextTest, CharactersTheFaceLacksOrBrokenBytesDoNotStopTheRest) {
    for (const std::string s : {"A\xE2\x98\x83"
                                "B",
                                "A\xFF\xFE"
                                "B"}) {
        Stage stage;
        auto* text = stage.emplaceChild<Text>(s, pixel(8));
        EXPECT_GE(text->width(), 16) << s;
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);
        EXPECT_TRUE(lit(renderer, 3, 4) || lit(renderer, 4, 4) || lit(renderer, 2, 6)) << s;
    }
}

TEST_F(TextTest, AMalformedWrappedTextCostsOnlyItsOwnGlyphsNeverTheFrame) {
    Stage stage;
    // Made first, so that it shares its font with the malformed text made after it.
    stage.emplaceChild<Text>("WM", pixel(8))->setPosition(10, 20);
    TextStyle wrapped = pixel(8);
    wrapped.wordWrapWidth = 40;
    auto* broken = stage.emplaceChild<Text>(
        "A\xC3 B\xFF C\xED\xA0\x80 \xEF\xBF\xBE \xF4\x90\x80\x80", wrapped);
    broken->setPosition(100, 100);
    stage.emplaceChild<Shape>()->rect(200, 150, 10, 10).fill(0x00FF00);
    Renderer renderer{testing::TEST_SURFACE};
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
            found = c.r == 255 && c.g == 255;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(text->width(), 32);
}

}  // namespace
}  // namespace engine
