/*
 * Renders small generated images through Picture nodes on a Stage and checks the resulting pixels,
 * often just inside and just outside the edges where a picture should begin and end. The images go
 * through real PNG bytes, made by makePng and read back by Image::decodePng. Two tests compare
 * whole surfaces instead: one scene is drawn twice by the same Renderer, so that pixels kept from
 * the first drawing come into play, and must match a scene brought to the same look another way.
 */
#include "engine/scene/picture.hpp"

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/scene/image.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

using testing::lit;
using testing::rgbAt;

// The expectation does not end the test: when decoding fails, the error is reported and a null
// image is returned to the caller.
std::shared_ptr<const Image> image(int w, int h, std::function<std::uint32_t(int, int)> colour) {
    auto decoded = Image::decodePng(testing::makePng(w, h, colour));
    EXPECT_TRUE(decoded.image) << decoded.error;
    return decoded.image;
}

// Two 4 × 4 frames side by side: red, then blue.
std::shared_ptr<const Image> strip() {
    return image(8, 4, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
}

TEST(PictureTest, DrawsAtItsOwnSizeFromTheTopLeft) {
    Stage stage;
    auto* p = stage.emplaceChild<Picture>(strip());
    p->setPosition(10, 20);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    // The 8 × 4 strip at (10, 20) covers x 10 to 17 and y 20 to 23, so x 9, x 18 and y 24 are the
    // nearest pixels outside it.
    EXPECT_FALSE(lit(renderer, 9, 20));
    EXPECT_EQ(rgbAt(renderer, 10, 20).r, 255);
    EXPECT_EQ(rgbAt(renderer, 17, 23).b, 255);
    EXPECT_FALSE(lit(renderer, 18, 20));
    EXPECT_FALSE(lit(renderer, 10, 24));
    EXPECT_DOUBLE_EQ(p->width(), 8);
    EXPECT_DOUBLE_EQ(p->height(), 4);
}

TEST(PictureTest, FramesAreSubRectanglesOfOneSharedImage) {
    const auto shared = strip();
    Stage stage;
    auto* first = stage.emplaceChild<Picture>(shared);
    auto* second = stage.emplaceChild<Picture>(shared);
    first->setSourceRect(Rect{0, 0, 4, 4});
    second->setSourceRect(Rect{4, 0, 4, 4});
    first->setPosition(10, 10);
    second->setPosition(30, 10);
    // Stretched frames must not bleed into the neighbouring frame either.
    second->setSize(16, 16);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(first->image().get(), second->image().get());
    EXPECT_EQ(rgbAt(renderer, 13, 13).r, 255);
    EXPECT_FALSE(lit(renderer, 14, 13));
    // The 4 px frame now covers x 30 to 45. Its first source column, 4, touches the red column 3,
    // so smoothing that read past the frame would show red at the left end of this row.
    for (int x = 30; x < 46; ++x) {
        const auto c = rgbAt(renderer, x, 20);
        EXPECT_EQ(c.r, 0) << x;
        EXPECT_EQ(c.b, 255) << x;
    }
    EXPECT_FALSE(lit(renderer, 46, 20));
}

TEST(PictureTest, ChangingTheFrameShowsTheNewFrame) {
    // Three 20 × 20 frames, red, green and blue, with a transparent hole in the middle one;
    // kept whole and as tiles.
    const auto png = testing::makePng(60, 20, [](int x, int y) {
        const bool hole = x >= 25 && x < 35 && y >= 5 && y < 15;
        // The frame index x / 20 picks the channel: 0 shifts by 16 for red, 1 by 8 for green, 2 by
        // 0 for blue.
        return hole ? 0u : 0xFF000000u | 0xFFu << (16 - 8 * (x / 20));
    });
    // The image has 60 × 20 = 1200 pixels, so a limit of 0 puts it above the limit and the second
    // pass repeats every check on tiles.
    for (const long tiledAbove : {Image::TILED_ABOVE_PIXELS, 0L}) {
        Stage stage;
        auto* p = stage.emplaceChild<Picture>(Image::decodePng(png, tiledAbove).image);
        auto* stretched = stage.emplaceChild<Picture>(p->image());
        stretched->setPosition(100, 0);
        stretched->setSize(50, 50);
        Renderer renderer{testing::TEST_SURFACE};
        // One renderer draws all the steps, going backwards as well as forwards and returning to
        // frame 0, so pixels left over from an earlier frame would be caught.
        for (const int frame : {0, 2, 1, 0}) {
            for (Picture* picture : {p, stretched}) {
                picture->setSourceRect(Rect{frame * 20.0, 0, 20, 20});
            }
            renderer.render(stage);
            const std::uint32_t colour = 0xFF000000u | 0xFFu << (16 - 8 * frame);
            EXPECT_EQ(renderer.pixel(2, 2), colour) << frame;
            EXPECT_EQ(renderer.pixel(19, 19), colour) << frame;
            // The hole spans 5 to 14 within its frame, so (10, 10) lies in it while (2, 2) and
            // (19, 19) do not. Opaque black is expected there, not the blue of the frame drawn
            // just before.
            EXPECT_EQ(renderer.pixel(10, 10), frame == 1 ? 0xFF000000u : colour) << frame;
            EXPECT_FALSE(lit(renderer, 20, 10));
            EXPECT_EQ(renderer.pixel(105, 5), colour) << frame;
            EXPECT_EQ(renderer.pixel(145, 45), colour) << frame;
            // At 2.5 times the size the hole runs from 12.5 to 37.5, which from x 100 puts (125,
            // 25) at its middle and keeps the other two points well clear of its smoothed edge.
            EXPECT_EQ(renderer.pixel(125, 25), frame == 1 ? 0xFF000000u : colour) << frame;
        }
    }
}

TEST(PictureTest, AnchorCentresThePictureOnItsPosition) {
    Stage stage;
    auto* p = stage.emplaceChild<Picture>(image(10, 10, [](int, int) { return 0xFFFFFFFFu; }));
    // Half of 10 px lies on each side of position 50, so the picture covers 45 to 54 on both axes.
    p->setAnchor(0.5, 0.5);
    p->setPosition(50, 50);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_FALSE(lit(renderer, 44, 50));
    EXPECT_TRUE(lit(renderer, 45, 45));
    EXPECT_TRUE(lit(renderer, 54, 54));
    EXPECT_FALSE(lit(renderer, 55, 50));
}

TEST(PictureTest, StretchedBackdropFillsTheScreenExactly) {
    // 240 × 193, red above row 96 and blue from there: scaled down, not cropped.
    Stage stage;
    auto* p = stage.emplaceChild<Picture>(
        image(240, 193, [](int, int y) { return y < 96 ? 0xFFFF0000u : 0xFF0000FFu; }));
    p->setSize(240, 192);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    for (int x : {0, 120, 239}) {
        EXPECT_EQ(rgbAt(renderer, x, 0).r, 255);
        EXPECT_EQ(rgbAt(renderer, x, 191).b, 255);
        EXPECT_EQ(rgbAt(renderer, x, 191).r, 0);
    }
    // Smooth filtering mixes the two halves where they meet.
    const auto seam = rgbAt(renderer, 120, 95);
    // Each screen row takes in 193 / 192 source rows, so row 95 covers about 95.5 to 96.5 and
    // straddles the change at 96. Cropping would have left this row pure red.
    EXPECT_GT(seam.r, 0);
    EXPECT_GT(seam.b, 0);
}

// A stretched picture keeps its resampled pixels between frames; whatever changes it must draw
// as a picture built afresh in its new form does.
TEST(PictureTest, StretchedPictureRedrawnAfterAChangeMatchesAFreshOne) {
    // The largest values, 29 × 8 = 232 and 19 × 12 = 228, stay below 256, so neither channel
    // spills into the next.
    const auto gradient =
        image(30, 20, [](int x, int y) { return 0xFF000000u | (x * 8) << 16 | (y * 12) << 8; });
    const auto other = image(30, 20, [](int x, int) { return x % 2 ? 0xFFFFFFFFu : 0xFF0000FFu; });
    const std::vector<std::pair<const char*, std::function<void(Picture&)>>> changes{
        {"moved by whole pixels", [](Picture& p) { p.setPosition(33, 41); }},
        {"moved within a pixel", [](Picture& p) { p.setPosition(10.25, 20.5); }},
        {"resized", [](Picture& p) { p.setSize(70, 33); }},
        {"scaled", [](Picture& p) { p.setScale(1.5, 0.75); }},
        {"given another image", [&](Picture& p) { p.setImage(other); }},
        {"showing another part",
         [](Picture& p) {
             p.setSourceRect(Rect{5, 5, 10, 10});
         }},
        {"faded", [](Picture& p) { p.setAlpha(0.5); }},
        {"mirrored", [](Picture& p) { p.setScale(-1, 1); }},
    };
    // Gives both scenes the same starting picture. Neither 61 / 30 nor 47 / 20 is a whole number,
    // so the image really has to be resampled.
    auto stretched = [&](Stage& stage) {
        auto* p = stage.emplaceChild<Picture>(gradient);
        p->setSize(61, 47);
        p->setPosition(10, 20);
        return p;
    };
    for (const auto& [name, change] : changes) {
        Stage reused;
        Picture* picture = stretched(reused);
        Renderer renderer{testing::TEST_SURFACE};
        // This first drawing is what gives the picture resampled pixels to keep; without it the
        // change would have nothing stale to expose.
        renderer.render(reused);
        change(*picture);
        renderer.render(reused);

        Stage fresh;
        // Here the change comes before the first drawing, so nothing from the old form can have
        // been kept.
        change(*stretched(fresh));
        Renderer expected{testing::TEST_SURFACE};
        expected.render(fresh);
        // Differences are counted over the whole surface, which gives one failure for each change,
        // carrying its name, rather than one for each pixel.
        int differing = 0;
        for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
            for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
                differing += renderer.pixel(x, y) != expected.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << name;
    }
}

// An opaque picture at full opacity is copied rather than blended; it must show exactly what
// blending shows, over a half-transparent backdrop, and leave everything around it alone.
TEST(PictureTest, OpaquePictureCopiedShowsWhatBlendingShows) {
    auto colour = [](int x, int y) { return 0xFF000000u | (x * 9) << 16 | (y * 7) << 8 | 0x40u; };
    const auto opaque = image(24, 17, colour);
    // The same pixels beside one transparent column: not opaque, so always blended.
    const auto blended =
        image(25, 17, [&](int x, int y) { return x < 24 ? colour(x, y) : 0x00000000u; });
    EXPECT_TRUE(opaque->opaque());
    EXPECT_FALSE(blended->opaque());
    // Alpha 0xFE in one column, a single step short of full, is enough for an image not to count
    // as opaque.
    EXPECT_FALSE(image(2, 2, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFEFFFFFFu; })->opaque());

    const std::vector<std::pair<const char*, std::function<void(Picture&)>>> placements{
        {"at whole pixels", [](Picture& p) { p.setPosition(30, 40); }},
        {"within a pixel", [](Picture& p) { p.setPosition(30.4, -6.7); }},
        {"stretched", [](Picture& p) { p.setSize(48, 16); }},
        {"stretched within a pixel",
         [](Picture& p) {
             p.setSize(50, 33);
             p.setPosition(10.5, 20.25);
         }},
        {"faded", [](Picture& p) { p.setAlpha(0.5); }},
    };
    for (const auto& [name, place] : placements) {
        Renderer renderers[2]{Renderer{testing::TEST_SURFACE}, Renderer{testing::TEST_SURFACE}};
        for (int i = 0; i < 2; ++i) {
            Stage stage;
            stage.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0x3366CC, 0.5);
            auto* picture = stage.emplaceChild<Picture>(i == 0 ? opaque : blended);
            // Leaves out the transparent 25th column, so both pictures show the same 24 × 17
            // pixels and differ only in how they are drawn.
            picture->setSourceRect(Rect{0, 0, 24, 17});
            // Serves the placements that set no position of their own; place() runs afterwards and
            // may override it.
            picture->setPosition(5, 5);
            place(*picture);
            // Drawn twice, so that a stretched picture's kept pixels are used too.
            renderers[i].render(stage);
            renderers[i].render(stage);
        }
        int differing = 0;
        for (int y = 0; y < testing::TEST_SURFACE.height; ++y) {
            for (int x = 0; x < testing::TEST_SURFACE.width; ++x) {
                differing += renderers[0].pixel(x, y) != renderers[1].pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST(PictureTest, MirroredPictureFlipsAboutItsOrigin) {
    Stage stage;
    auto* p = stage.emplaceChild<Picture>(strip());
    p->setPosition(100, 10);
    // Local x 0 to 8 now runs from 100 down to 92, which is why x 100 itself stays empty.
    p->setScale(-1, 1);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    // x 92–99: blue first now, red at the origin's side.
    EXPECT_EQ(rgbAt(renderer, 92, 10).b, 255);
    EXPECT_EQ(rgbAt(renderer, 99, 10).r, 255);
    EXPECT_FALSE(lit(renderer, 100, 10));
    EXPECT_FALSE(lit(renderer, 91, 10));
}

TEST(PictureTest, FrameReachingPastTheImageDrawsWhatThereIs) {
    // A strip whose tag file promises more frames than the picture holds.
    Stage stage;
    auto* p = stage.emplaceChild<Picture>(strip());
    // The rectangle asks for columns 6 to 9 of an image 8 wide, so only 6 and 7 exist; they are
    // drawn at x 10 and 11.
    p->setSourceRect(Rect{6, 0, 4, 4});
    p->setPosition(10, 10);
    // A picture without an image must survive rendering, and must not be hit even though (1, 1)
    // lies within the size it was given.
    auto* missing = stage.emplaceChild<Picture>(nullptr);
    missing->setSize(10, 10);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(rgbAt(renderer, 10, 10).b, 255);
    EXPECT_EQ(rgbAt(renderer, 11, 10).b, 255);
    EXPECT_FALSE(missing->hitsOwn({1, 1}));
}

TEST(PictureTest, HitAreaIsTheDrawnRectangle) {
    Picture p(strip());
    p.setSize(20, 10);
    p.setAnchor(0.5, 0.5);
    // The area follows the set size, not the 8 × 4 image: with the anchor in the middle it runs
    // from -10 to 10 and from -5 to 5. The left and top edges belong to it, the right and bottom
    // edges do not.
    EXPECT_TRUE(p.hitsOwn({-10, -5}));
    EXPECT_TRUE(p.hitsOwn({9.9, 4.9}));
    EXPECT_FALSE(p.hitsOwn({10, 0}));
    EXPECT_FALSE(p.hitsOwn({0, -5.1}));
}

}  // namespace
}  // namespace engine
