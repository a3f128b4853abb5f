#include "engine/scene/shape.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

using testing::lit;
using testing::rgbAt;

struct Probe {
    int x, y;
    bool lit;
};

struct SpanCase {
    std::string name;
    std::function<void(Stage&)> build;
    std::vector<Probe> probes;
};

// Red fill with a green outline, so that probes can tell the two apart.
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t GREEN = 0x00FF00;

void plate(Stage& stage, bool outlined) {
    auto* button = stage.emplaceChild<Container>();
    button->setPosition(85, 178);
    auto* shape = button->emplaceChild<Shape>();
    shape->roundRect(-30, -7, 60, 14, 4).fill(RED);
    if (outlined) {
        shape->stroke(2, GREEN);
    }
}

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ShapeSpanTest, CoversTheStatedPixels) {
    Stage stage;
    GetParam().build(stage);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    for (const Probe& p : GetParam().probes) {
        EXPECT_EQ(lit(renderer, p.x, p.y), p.lit) << "pixel (" << p.x << ", " << p.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, ShapeSpanTest,
    ::testing::Values(
        // A 60 × 14 plate centred at (85, 178) fills x 55–115, y 171–185.
        SpanCase{"FilledPlate",
                 [](Stage& s) { plate(s, false); },
                 {{54, 178, false},
                  {55, 178, true},
                  {114, 178, true},
                  {115, 178, false},
                  {85, 170, false},
                  {85, 171, true},
                  {85, 184, true},
                  {85, 185, false}}},
        // Its 2 px outline is centred on those edges: one pixel each side of them.
        SpanCase{"OutlinedPlate",
                 [](Stage& s) { plate(s, true); },
                 {{53, 178, false},
                  {54, 178, true},
                  {115, 178, true},
                  {116, 178, false},
                  {85, 169, false},
                  {85, 170, true},
                  {85, 185, true},
                  {85, 186, false}}},
        // A 2 px frame on the screen's edge: the outer half falls outside.
        SpanCase{
            "ScreenFrame",
            [](Stage& s) { s.emplaceChild<Shape>()->rect(0, 0, 240, 192).stroke(2, RED, 0.9); },
            {{0, 100, true},
             {1, 100, false},
             {239, 100, true},
             {238, 100, false},
             {120, 0, true},
             {120, 1, false},
             {120, 191, true},
             {120, 190, false}}},
        // A 1 px line on an integer coordinate lights the pixel below/right of it, as a fill
        // starting there would.
        SpanCase{"OnePixelLines",
                 [](Stage& s) {
                     s.emplaceChild<Shape>()->moveTo(10, 20).lineTo(30, 20).stroke(1, RED);
                     s.emplaceChild<Shape>()->moveTo(50, 10).lineTo(50, 30).stroke(1, RED);
                 },
                 {{15, 19, false},
                  {15, 20, true},
                  {15, 21, false},
                  {9, 20, false},
                  {10, 20, true},
                  {29, 20, true},
                  {30, 20, false},
                  {49, 15, false},
                  {50, 15, true},
                  {51, 15, false}}},
        // The SOUND box: a 16 × 16 square at (80, 95), radius 2, 1.5 px outline.
        SpanCase{"RoundedSquare",
                 [](Stage& s) {
                     auto* box = s.emplaceChild<Container>();
                     box->setPosition(80, 95);
                     box->emplaceChild<Shape>()
                         ->roundRect(0, 0, 16, 16, 2)
                         .fill(0x000000, 0.7)
                         .stroke(1.5, RED);
                 },
                 {{78, 103, false},
                  {79, 103, true},
                  {80, 103, true},
                  {81, 103, false},
                  {95, 103, true},
                  {96, 103, true},
                  {97, 103, false},
                  {88, 93, false},
                  {88, 94, true},
                  {88, 111, true},
                  {88, 112, false},
                  {79, 94, false},  // the rounded corner leaves its outer pixel dark
                  {80, 95, true}}},
        // START's frame: a slanted 100 × 28 outline centred on (120, 157).
        SpanCase{
            "StartFrame",
            [](Stage& s) {
                auto* button = s.emplaceChild<Container>();
                button->setPosition(120, 157);
                const std::array<Point, 5> points{{{10, 0}, {100, 0}, {100, 28}, {0, 28}, {10, 0}}};
                auto* frame = button->emplaceChild<Shape>();
                frame->moveTo(points[0].x - 50, points[0].y - 14);
                for (const Point& p : std::span(points).subspan(1)) {
                    frame->lineTo(p.x - 50, p.y - 14);
                }
                frame->stroke(2, RED);
            },
            {{120, 141, false},
             {120, 142, true},
             {120, 143, true},
             {120, 144, false},
             {170, 142, true},  // top-right corner, mitred
             {171, 142, false},
             {169, 157, true},
             {170, 157, true},
             {171, 157, false},
             {168, 157, false},
             {170, 171, true},  // bottom-right corner
             {171, 172, false},
             {120, 170, true},
             {120, 171, true},
             {120, 172, false},
             {75, 157, true},  // on the slant
             {73, 157, false},
             {79, 142, true},  // the path returns to its start: a join, not a notch
             {120, 157, false}}},
        // Circles: a filled disc and an outline ring one pixel wide, on the pixels whose centres
        // lie within half a pixel of the circle.
        SpanCase{"Circles",
                 [](Stage& s) {
                     s.emplaceChild<Shape>()->circle(40, 40, 10).fill(RED);
                     s.emplaceChild<Shape>()->circle(100, 40, 10).stroke(1, RED);
                 },
                 {{40, 40, true},
                  {30, 40, true},
                  {29, 40, false},
                  {49, 40, true},
                  {50, 40, false},
                  {100, 40, false},
                  {109, 40, false},
                  {110, 40, true},
                  {90, 40, true},
                  {111, 40, false},
                  {89, 40, false}}},
        // A figure of boxes, a circle or a line that goes on to more is drawn whole.
        SpanCase{
            "FiguresThatGoOn",
            [](Stage& s) {
                s.emplaceChild<Shape>()->rect(10, 60, 10, 10).circle(40, 65, 5).fill(RED);
                s.emplaceChild<Shape>()->circle(70, 65, 5).rect(90, 60, 10, 10).fill(RED);
                s.emplaceChild<Shape>()
                    ->rect(110, 60, 10, 10)
                    .moveTo(130, 60)
                    .lineTo(140, 60)
                    .lineTo(130, 70)
                    .fill(RED);
                s.emplaceChild<Shape>()->moveTo(150, 60).lineTo(150, 70).lineTo(160, 70).stroke(
                    1, RED);
                s.emplaceChild<Shape>()->rect(170, 60, 10, 10).lineTo(190, 70).stroke(1, RED);
            },
            {{15, 65, true},
             {40, 65, true},
             {70, 65, true},
             {95, 65, true},
             {115, 65, true},
             {132, 62, true},
             {150, 65, true},
             {155, 70, true},
             {170, 65, true},
             {175, 65, false},
             {186, 68, true}}},
        // A quadratic curve sags halfway to its control point.
        SpanCase{"QuadraticCurve",
                 [](Stage& s) {
                     s.emplaceChild<Shape>()
                         ->moveTo(20, 100)
                         .quadraticCurveTo(120, 140, 220, 100)
                         .stroke(4, RED);
                 },
                 {{120, 117, false}, {120, 118, true}, {120, 121, true}, {120, 122, false}}}),
    [](const ::testing::TestParamInfo<SpanCase>& param) { return param.param.name; });

TEST(ShapeTest, RoundRectRadiusIsCappedAtHalfTheShorterSide) {
    Stage stage;
    // A radius of 50 on a 40 × 10 rectangle acts as 5: a stadium, its ends half circles.
    stage.emplaceChild<Shape>()->roundRect(100, 100, 40, 10, 50).fill(RED);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_TRUE(lit(renderer, 120, 100));
    EXPECT_TRUE(lit(renderer, 100, 105));
    EXPECT_FALSE(lit(renderer, 100, 100));
    EXPECT_TRUE(lit(renderer, 139, 105));
}

TEST(ShapeTest, FillAndStrokeHaveTheirOwnColourAndAlpha) {
    Stage stage;
    stage.emplaceChild<Shape>()->rect(10, 10, 20, 20).fill(0x0000FF, 0.5).stroke(2, RED, 1);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    const auto inside = rgbAt(renderer, 20, 20);
    EXPECT_NEAR(inside.b, 128, 1);
    EXPECT_EQ(inside.r, 0);
    const auto line = rgbAt(renderer, 10, 20);
    EXPECT_EQ(line.r, 255);
    EXPECT_EQ(line.b, 0);
}

// Boxes in one fill are one shape: the colour is laid once where they overlap, and not at all
// where boxes traced opposite ways cancel out, as a path filled by the nonzero rule is.
TEST(ShapeTest, BoxesOfOneFillAreFilledAsOneShape) {
    struct Case {
        const char* name;
        double alpha;
        bool secondReversed;
        int overlapRed;  // at (25, 25), where the boxes overlap
        int apartRed;    // at (15, 15), inside the first box only
    };
    for (const Case& c :
         {Case{"translucent", 0.5, false, 128, 128}, Case{"opaque", 1, false, 255, 255},
          Case{"traced opposite ways", 1, true, 0, 255}}) {
        Stage stage;
        auto* shape = stage.emplaceChild<Shape>();
        shape->rect(10, 10, 20, 20);
        if (c.secondReversed) {
            shape->rect(40, 20, -20, 20);
        } else {
            shape->rect(20, 20, 20, 20);
        }
        shape->fill(RED, c.alpha);
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);
        EXPECT_NEAR(rgbAt(renderer, 25, 25).r, c.overlapRed, 1) << c.name;
        EXPECT_NEAR(rgbAt(renderer, 15, 15).r, c.apartRed, 1) << c.name;
        EXPECT_NEAR(rgbAt(renderer, 35, 35).r, c.apartRed, 1) << c.name;
    }
}

// A filled box, traced either way round, is hit where Cairo would fill it: its edges and
// corners included, a hair outside them not.
TEST(ShapeTest, AFilledBoxIsHitWhereCairoFillsIt) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(-20, 20);
    std::uniform_real_distribution<double> size(0.01, 10);
    for (int i = 0; i < 1000; ++i) {
        const double x = place(random);
        const double y = place(random);
        const double w = size(random);
        const double h = size(random);
        Shape shape;
        if (i % 2 == 0) {
            shape.rect(x, y, w, h);
        } else {
            shape.rect(x + w, y, -w, h);
        }
        shape.fill(0xFFFFFF);
        // Traced as the shape traces it, corner by corner.
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_close_path(cr);
        const std::vector<Point> points{
            {x, y},
            {x + w, y + h},
            {x + w / 2, y},
            {x, y + h / 2},
            {x - 0.01, y},
            {x + w + 0.01, y + h},
            {x + w / 2, y - 0.01},
            {x + w / 2, y + h / 2},
            {x + w / 3, y + h + 0.01},
            {place(random), place(random)},
        };
        for (const Point& p : points) {
            ASSERT_EQ(shape.hitsOwn(p), bool(cairo_in_fill(cr, p.x, p.y)))
                << "box " << x << "," << y << " " << w << "x" << h << ", point " << p.x << ","
                << p.y;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(ShapeTest, PathWithoutAMoveStartsAtTheOrigin) {
    Stage stage;
    auto* shape = stage.emplaceChild<Shape>();
    shape->setPosition(50, 50);
    shape->lineTo(10, 0).stroke(2, RED);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_TRUE(lit(renderer, 50, 50));
    EXPECT_TRUE(lit(renderer, 59, 49));
    EXPECT_FALSE(lit(renderer, 49, 50));
    EXPECT_FALSE(lit(renderer, 60, 50));
}

TEST(ShapeTest, ClearRemovesEverythingDrawn) {
    Stage stage;
    auto* shape = stage.emplaceChild<Shape>();
    shape->rect(10, 10, 20, 20).fill(RED);
    shape->clear().circle(100, 100, 5).fill(RED);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_FALSE(lit(renderer, 20, 20));
    EXPECT_TRUE(lit(renderer, 100, 100));
}

TEST(ShapeTest, DrawsNothingWithoutFillOrStroke) {
    Stage stage;
    auto* shape = stage.emplaceChild<Shape>();
    shape->rect(10, 10, 20, 20);
    EXPECT_FALSE(shape->ownBounds());
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_FALSE(lit(renderer, 20, 20));
}

TEST(ShapeTest, EachStyledFigureKeepsItsOwnStyle) {
    Stage stage;
    stage.emplaceChild<Shape>()->rect(10, 10, 10, 10).fill(RED).rect(30, 10, 10, 10).fill(GREEN);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(rgbAt(renderer, 15, 15).r, 255);
    EXPECT_EQ(rgbAt(renderer, 15, 15).g, 0);
    EXPECT_EQ(rgbAt(renderer, 35, 15).g, 255);
    EXPECT_EQ(rgbAt(renderer, 35, 15).r, 0);
}

// Where a stroked curve may lay ink is bounded without stroking it; the bound holds what the
// stroke covers, sharp corners and thick strokes included.
TEST(ShapeTest, InkBoundsOfStrokedCurvesHoldTheirStrokes) {
    const std::vector<std::pair<const char*, std::function<void(Shape&)>>> shapes{
        {"ring", [](Shape& s) { s.circle(10.3, 20.7, 3).stroke(1, 0xFFFFFF); }},
        {"plate",
         [](Shape& s) { s.roundRect(0, 0, 12, 12, 2).fill(0x000000).stroke(1, 0xFFFFFF); }},
        {"cable",
         [](Shape& s) { s.moveTo(-100, 0).quadraticCurveTo(120, 45, 340, 0).stroke(4, 0); }},
        {"spike",
         [](Shape& s) {
             s.moveTo(0, 0).lineTo(40, 1).lineTo(0, 2).quadraticCurveTo(5, 5, 0, 8).stroke(3, 0);
         }},
    };
    for (const auto& [name, draw] : shapes) {
        Shape shape;
        draw(shape);
        const Rect ink = *shape.drawing().inkBounds();
        const Rect exact = *shape.ownBounds();
        EXPECT_LE(ink.x, exact.x) << name;
        EXPECT_LE(ink.y, exact.y) << name;
        EXPECT_GE(ink.right(), exact.right()) << name;
        EXPECT_GE(ink.bottom(), exact.bottom()) << name;
    }
}

}  // namespace
}  // namespace engine
