#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scene/image.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/engine/scene/test_surface.hpp"

namespace engine {
namespace {

using testing::lit;
using testing::rgbAt;

TEST(RendererTest, ClearsToOpaqueBlackEveryFrame) {
    Stage stage;
    auto* shape = stage.emplaceChild<Shape>();
    shape->rect(0, 0, 240, 192).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(renderer.pixel(5, 5), 0xFFFFFFFFu);
    shape->setVisible(false);
    renderer.render(stage);
    EXPECT_EQ(renderer.pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(renderer.pixel(239, 191), 0xFF000000u);
}

TEST(RendererTest, OpacityMultipliesDownTheTree) {
    Stage stage;
    auto* parent = stage.emplaceChild<Container>();
    parent->setAlpha(0.5);
    parent->emplaceChild<Shape>()->rect(0, 0, 10, 10).fill(0xFFFFFF, 0.5);
    auto* child = parent->emplaceChild<Container>();
    child->setAlpha(0.5);
    child->emplaceChild<Shape>()->rect(20, 0, 10, 10).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_NEAR(rgbAt(renderer, 5, 5).r, 64, 1);
    EXPECT_NEAR(rgbAt(renderer, 25, 5).r, 64, 1);
}

TEST(RendererTest, AGroupIsNotCompositedAsOnePicture) {
    // Two overlapping opaque squares in a half-transparent group: each is drawn at 0.5, so the
    // overlap shows 0.75, not the 0.5 a composited group would give.
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    group->setAlpha(0.5);
    group->emplaceChild<Shape>()->rect(0, 0, 20, 20).fill(0xFFFFFF);
    group->emplaceChild<Shape>()->rect(10, 0, 20, 20).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_NEAR(rgbAt(renderer, 5, 5).r, 128, 1);
    EXPECT_NEAR(rgbAt(renderer, 15, 5).r, 191, 1);
}

TEST(RendererTest, LaterChildrenAreDrawnOverEarlierOnes) {
    Stage stage;
    auto* red = stage.emplaceChild<Shape>();
    red->rect(0, 0, 10, 10).fill(0xFF0000);
    stage.emplaceChild<Shape>()->rect(5, 0, 10, 10).fill(0x0000FF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(rgbAt(renderer, 7, 5).b, 255);
    red->bringToFront();
    renderer.render(stage);
    EXPECT_EQ(rgbAt(renderer, 7, 5).r, 255);
    EXPECT_EQ(rgbAt(renderer, 7, 5).b, 0);
}

TEST(RendererTest, BlurInsideABlurredGroupIsDrawnToo) {
    Stage stage;
    auto* outer = stage.emplaceChild<Container>();
    outer->setBlur(BlurFilter{3, 2});
    outer->emplaceChild<Shape>()->rect(20, 20, 10, 10).fill(0xFF0000);
    auto* inner = outer->emplaceChild<Container>();
    inner->setBlur(BlurFilter{3, 2});
    inner->setPosition(100, 0);
    inner->emplaceChild<Shape>()->rect(20, 20, 10, 10).fill(0x0000FF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_GT(rgbAt(renderer, 25, 25).r, 100);
    EXPECT_GT(rgbAt(renderer, 125, 25).b, 100);
    EXPECT_GT(rgbAt(renderer, 125, 17).b, 0);  // spread beyond the square
    EXPECT_EQ(rgbAt(renderer, 125, 25).r, 0);
}

// A blurred group's picture is kept between frames; every change below must show in the next
// frame exactly as a renderer drawing the scene for the first time shows it.
TEST(RendererTest, AKeptBlurredPictureFollowsEveryChange) {
    struct Scene {
        Stage stage;
        Container* parent = nullptr;
        Container* group = nullptr;
        Shape* square = nullptr;
        Container* inner = nullptr;
        Shape* innerSquare = nullptr;

        Scene() {
            parent = stage.emplaceChild<Container>();
            parent->setPosition(10, 10);
            group = parent->emplaceChild<Container>();
            group->setBlur(BlurFilter{3, 2});
            square = group->emplaceChild<Shape>();
            square->rect(20, 20, 30, 10).fill(0xFF0000, 0.8);
            inner = group->emplaceChild<Container>();
            inner->setBlur(BlurFilter{2, 1});
            inner->setPosition(80, 0);
            innerSquare = inner->emplaceChild<Shape>();
            innerSquare->rect(20, 20, 10, 10).fill(0x0000FF);
        }
    };
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> changes{
        {"nothing", [](Scene&) {}},
        {"a child moved", [](Scene& s) { s.square->setPosition(3, 1); }},
        {"a child redrawn", [](Scene& s) { s.square->clear().rect(25, 20, 9, 9).fill(0x00FF00); }},
        {"a child added",
         [](Scene& s) { s.group->emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF); }},
        {"a child hidden", [](Scene& s) { s.square->setVisible(false); }},
        {"a child destroyed", [](Scene& s) { s.square->destroy(); }},
        {"a nested group's child redrawn",
         [](Scene& s) { s.innerSquare->clear().rect(20, 20, 4, 4).fill(0xFFFF00); }},
        {"the blur changed",
         [](Scene& s) {
             s.group->setBlur(BlurFilter{6, 3});
         }},
        {"the blur removed", [](Scene& s) { s.group->setBlur(std::nullopt); }},
        {"the group moved", [](Scene& s) { s.group->setPosition(0.5, 7); }},
        {"the group faded", [](Scene& s) { s.group->setAlpha(0.4); }},
        {"the parent moved", [](Scene& s) { s.parent->setPosition(-15, 40); }},
        {"the parent scaled", [](Scene& s) { s.parent->setScale(2, 1.5); }},
        {"the parent faded", [](Scene& s) { s.parent->setAlpha(0.5); }},
        {"the group taken out and put back",
         [](Scene& s) { s.stage.addChild(s.group->removeFromParent()); }},
        {"the group destroyed", [](Scene& s) { s.group->destroy(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Scene scene;
        Renderer kept{testing::TEST_SURFACE};
        kept.render(scene.stage);
        change(scene);
        kept.render(scene.stage);
        kept.render(scene.stage);
        Renderer fresh{testing::TEST_SURFACE};
        fresh.render(scene.stage);
        for (int y = 0; y < kept.height(); ++y) {
            ASSERT_EQ(std::memcmp(kept.pixels() + std::ptrdiff_t(y) * kept.stride(),
                                  fresh.pixels() + std::ptrdiff_t(y) * fresh.stride(),
                                  std::size_t(kept.width()) * 4),
                      0)
                << "row " << y;
        }
    }
}

// The largest difference of any channel between two renderers' pictures.
int largestDifference(const Renderer& a, const Renderer& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* rowA = a.pixels() + std::ptrdiff_t(y) * a.stride();
        const std::uint8_t* rowB = b.pixels() + std::ptrdiff_t(y) * b.stride();
        for (int i = 0; i < a.width() * 4; ++i) {
            largest = std::max(largest, std::abs(rowA[i] - rowB[i]));
        }
    }
    return largest;
}

// The largest difference between the renderer's picture and the stage drawn afresh.
int differenceFromFresh(const Renderer& kept, const Node& stage) {
    Renderer fresh{testing::TEST_SURFACE};
    fresh.render(stage);
    return largestDifference(kept, fresh);
}

// Lights that fade in a blurred layer: while only their opacities change, the layer's picture
// is summed from kept blurred pictures, blurring nothing anew, and looks as the layer blurred
// afresh does.
TEST(RendererTest, FadingApartChildrenReuseTheirBlurredPictures) {
    Stage stage;
    auto* layer = stage.emplaceChild<Container>();
    layer->setBlur(BlurFilter{15, 3});
    std::vector<Shape*> lights;
    for (const auto& [x, y, colour] :
         {std::tuple{40.0, 50.0, 0xFF40A0u}, std::tuple{150.0, 60.0, 0x40E0FFu},
          std::tuple{100.0, 150.0, 0xFFD040u}}) {
        Shape* light = layer->emplaceChild<Shape>();
        light->circle(x, y, 12).fill(colour);
        light->setAlpha(0);
        lights.push_back(light);
    }
    Renderer kept{testing::TEST_SURFACE};
    kept.render(stage);
    // The first frame blurs the layer whole, the second each light alone; from there on,
    // nothing is blurred.
    std::uint64_t blurredAfterSecond = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        for (std::size_t i = 0; i < lights.size(); ++i) {
            lights[i]->setAlpha(std::min(1.0, 0.07 * frame * double(i + 1)));
        }
        kept.render(stage);
        ASSERT_LE(differenceFromFresh(kept, stage), 2) << "frame " << frame;
        if (frame == 1) {
            blurredAfterSecond = kept.picturesBlurred();
        }
    }
    EXPECT_EQ(kept.picturesBlurred(), blurredAfterSecond);

    // Lights drawn over each other before the blur: their cluster keeps a picture for each set
    // of its lights, blurred when it forms; while only opacities change, the sum of those
    // still looks as the layer blurred afresh.
    const auto fadeAll = [&](const char* what, int frames, std::uint64_t blurredFirst) {
        for (int frame = 1; frame <= frames; ++frame) {
            const std::uint64_t blurredBefore = kept.picturesBlurred();
            for (std::size_t i = 0; i < lights.size(); ++i) {
                lights[i]->setAlpha(std::fmod(0.3 * frame + 0.2 * double(i), 1.0));
            }
            kept.render(stage);
            EXPECT_EQ(kept.picturesBlurred(), blurredBefore + (frame == 1 ? blurredFirst : 0))
                << what << ", frame " << frame;
            ASSERT_LE(differenceFromFresh(kept, stage), 2) << what << ", frame " << frame;
        }
    };
    // Two of them: their three pictures, and the third light's kept one.
    lights[1]->setPosition(-105, -8);
    fadeAll("two overlapping", 4, 3);
    // All three: seven pictures.
    lights[2]->setPosition(-55, -95);
    fadeAll("three overlapping", 4, 7);
    // A fourth over them all: too many sets to keep, the layer is blurred whole each frame.
    Shape* fourth = layer->emplaceChild<Shape>();
    fourth->circle(50, 55, 12).fill(0xFFFFFF);
    lights.push_back(fourth);
    for (int frame = 1; frame <= 2; ++frame) {
        const std::uint64_t blurredBefore = kept.picturesBlurred();
        fourth->setAlpha(0.4 * frame);
        kept.render(stage);
        EXPECT_EQ(kept.picturesBlurred(), blurredBefore + 1);
        EXPECT_EQ(differenceFromFresh(kept, stage), 0);
    }
}

// A light that fades redraws the frame only within the blur's reach of its cluster: itself and
// the lights drawn over it or under it. The rest of the layer's picture stays as it was, and
// the frame still looks as the stage drawn afresh.
TEST(RendererTest, AFadingLightIsDrawnAgainOnlyAroundItsCluster) {
    Stage stage;
    stage.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0x203040);
    auto* layer = stage.emplaceChild<Container>();
    layer->setBlur(BlurFilter{15, 3});
    // Two lights over each other at the top left, one apart at the bottom right.
    const auto light = [&](double x, double y, std::uint32_t colour) {
        Shape* shape = layer->emplaceChild<Shape>();
        shape->circle(x, y, 12).fill(colour);
        shape->setAlpha(0.5);
        return shape;
    };
    Shape* under = light(40, 50, 0xFF40A0);
    Shape* over = light(55, 60, 0x40E0FF);
    Shape* apart = light(190, 140, 0xFFD040);
    const int reach = 30;
    const PixelArea aroundPair{28 - reach, 38 - reach, 40 + 2 * reach, 35 + 2 * reach};
    const PixelArea aroundApart{178 - reach, 128 - reach, 24 + 2 * reach, 24 + 2 * reach};

    Renderer kept{testing::TEST_SURFACE};
    kept.render(stage);
    // Blurred whole first; summed from the kept pictures from the next change on.
    under->setAlpha(0.6);
    kept.render(stage);
    const std::uint64_t blurred = kept.picturesBlurred();

    const auto fade = [&](Shape* fading, const PixelArea& within, const PixelArea& untouched) {
        for (int frame = 1; frame <= 4; ++frame) {
            fading->setAlpha(0.2 * frame);
            ASSERT_TRUE(kept.render(stage));
            for (const PixelArea& area : kept.changedAreas()) {
                EXPECT_EQ(area.intersected(within), area) << "frame " << frame;
                EXPECT_FALSE(area.intersects(untouched)) << "frame " << frame;
            }
            ASSERT_LE(differenceFromFresh(kept, stage), 2) << "frame " << frame;
        }
    };
    fade(apart, aroundApart, aroundPair);
    fade(over, aroundPair, aroundApart);
    fade(under, aroundPair, aroundApart);
    EXPECT_EQ(kept.picturesBlurred(), blurred);
}

// A frame starts from opaque black wherever the first pictures drawn do not cover it. Every
// scene below is drawn once over a colourful frame and once on a fresh renderer, whose
// picture starts out transparent: a pixel left uncleared would differ between the two.
TEST(RendererTest, EveryPixelIsClearedOrCoveredBeforeTheFrameIsDrawn) {
    const auto opaque = [](int width, int height) {
        return Image::decodePng(testing::makePng(width, height,
                                                 [](int x, int y) {
                                                     return 0xFF000000u |
                                                            std::uint32_t(x * 5 % 256) << 8 |
                                                            std::uint32_t(y * 3 % 256);
                                                 }))
            .image;
    };
    const auto translucent =
        Image::decodePng(testing::makePng(240, 192, [](int, int) { return 0x80FFFFFFu; })).image;
    const std::vector<std::pair<const char*, std::function<void(Container&)>>> scenes{
        {"nothing", [](Container&) {}},
        {"two tiles meeting within a row",
         [&](Container& c) {
             c.emplaceChild<Picture>(opaque(240, 100))->setPosition(0, -10.4);
             c.emplaceChild<Picture>(opaque(240, 100))->setPosition(0, 89.6);
             c.emplaceChild<Shape>()->rect(10, 10, 50, 50).fill(0xFFFFFF, 0.5);
         }},
        {"a picture stretched over the screen",
         [&](Container& c) {
             c.emplaceChild<Picture>(opaque(240, 193))->setSize(240.6, 192);
             c.children().back()->setPosition(-0.3, 0.45);
         }},
        {"a picture scaled by its parent",
         [&](Container& c) {
             auto* group = c.emplaceChild<Container>();
             group->setScale(2, 1.5);
             group->setPosition(-3, 20.5);
             group->emplaceChild<Picture>(opaque(130, 100));
         }},
        {"a faded picture",
         [&](Container& c) { c.emplaceChild<Picture>(opaque(240, 192))->setAlpha(0.5); }},
        {"a translucent picture", [&](Container& c) { c.emplaceChild<Picture>(translucent); }},
        {"a picture short of the top edge",
         [&](Container& c) { c.emplaceChild<Picture>(opaque(240, 192))->setPosition(0, 0.7); }},
        {"a picture short of the left edge",
         [&](Container& c) { c.emplaceChild<Picture>(opaque(240, 192))->setPosition(0.5, 0); }},
        {"a frame reaching past its image",
         [&](Container& c) {
             c.emplaceChild<Picture>(opaque(240, 192))->setSourceRect(Rect{0, 100, 240, 192});
         }},
        {"a picture under a shape drawn first",
         [&](Container& c) {
             c.emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF);
             c.emplaceChild<Picture>(opaque(240, 192));
         }},
        {"a picture in a blurred group",
         [&](Container& c) {
             auto* group = c.emplaceChild<Container>();
             group->setBlur(BlurFilter{2, 1});
             group->emplaceChild<Picture>(opaque(240, 192));
         }},
    };
    for (const auto& [name, build] : scenes) {
        SCOPED_TRACE(name);
        Stage stage;
        auto* before = stage.emplaceChild<Container>();
        before->emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0xFF00FF);
        Renderer kept{testing::TEST_SURFACE};
        kept.render(stage);
        before->destroy();
        build(*stage.emplaceChild<Container>());
        kept.render(stage);
        EXPECT_EQ(differenceFromFresh(kept, stage), 0);
    }
}

// What an opaque picture over the whole screen hides is not drawn: the frame is the one that
// the picture and what follows it give alone, and what it only nearly covers still shows.
TEST(RendererTest, NothingUnderAnOpaquePictureOverTheWholeScreenShows) {
    const auto opaque =
        Image::decodePng(testing::makePng(240, 192, [](int x, int y) {
            return 0xFF000000u | std::uint32_t(x % 256) << 8 | std::uint32_t(y % 256);
        })).image;
    struct Case {
        const char* name;
        std::function<void(Picture&)> place;
        bool covers;
    };
    const std::vector<Case> cases{
        {"at its own size", [](Picture&) {}, true},
        {"stretched past the edges",
         [](Picture& p) {
             p.setSize(250, 200);
             p.setPosition(-4.5, -3.25);
         },
         true},
        {"faded", [](Picture& p) { p.setAlpha(0.99); }, false},
        {"short of the top edge", [](Picture& p) { p.setPosition(0, 0.7); }, false},
        {"a frame reaching past its image",
         [](Picture& p) {
             p.setSourceRect(Rect{1, 0, 240, 192});
         },
         false},
    };
    // Under the picture: the street's kind of layers, one of them blurred; over it, a plate.
    const auto below = [](Container& c) {
        c.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0xFF0000);
        auto* blurred = c.emplaceChild<Container>();
        blurred->setBlur(BlurFilter{3, 2});
        blurred->emplaceChild<Shape>()->rect(20, 20, 100, 30).fill(0x00FF00);
    };
    const auto above = [](Container& c) {
        c.emplaceChild<Shape>()->roundRect(60, 100, 120, 40, 6).fill(0x000000, 0.6);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        below(*stage.emplaceChild<Container>());
        auto* picture = stage.emplaceChild<Container>()->emplaceChild<Picture>(opaque);
        c.place(*picture);
        above(*stage.emplaceChild<Container>());
        Renderer renderer{testing::TEST_SURFACE};
        renderer.render(stage);

        Stage alone;
        c.place(*alone.emplaceChild<Picture>(opaque));
        above(*alone.emplaceChild<Container>());
        Renderer reference{testing::TEST_SURFACE};
        reference.render(alone);
        EXPECT_EQ(largestDifference(renderer, reference) == 0, c.covers);
        // The blurred layer under a cover is not even drawn.
        EXPECT_EQ(renderer.picturesBlurred() == 0, c.covers);
    }
}

// Under a cover, changes show nothing: the frame is not drawn again until something over the
// cover, or the cover itself, changes.
TEST(RendererTest, ChangesUnderACoverLeaveTheFrameAsItWas) {
    struct Scene {
        Stage stage;
        Shape* underneath = nullptr;
        Container* scene = nullptr;
        Picture* cover = nullptr;
        Shape* plate = nullptr;

        Scene() {
            underneath = stage.emplaceChild<Shape>();
            underneath->rect(0, 0, 10, 10).fill(0xFF0000);
            scene = stage.emplaceChild<Container>();
            scene->emplaceChild<Shape>()->rect(0, 0, 4, 4).fill(0x00FF00);
            cover = scene->emplaceChild<Picture>(
                Image::decodePng(testing::makePng(240, 192, [](int, int) {
                    return 0xFF102030u;
                })).image);
            plate = scene->emplaceChild<Shape>();
            plate->rect(50, 50, 20, 10).fill(0xFFFFFF, 0.5);
        }
    };
    const std::vector<std::tuple<const char*, std::function<void(Scene&)>, bool>> changes{
        {"nothing", [](Scene&) {}, false},
        {"a node under the cover moved", [](Scene& s) { s.underneath->setPosition(3, 3); }, false},
        {"a node drawn before the cover in its group redrawn",
         [](Scene& s) { s.scene->children()[0]->setAlpha(0.5); }, false},
        {"an empty node added over the cover", [](Scene& s) { s.stage.emplaceChild<Shape>(); },
         false},
        {"a node over the cover changed", [](Scene& s) { s.plate->setAlpha(0.7); }, true},
        {"a node added over the cover",
         [](Scene& s) { s.scene->emplaceChild<Shape>()->rect(1, 1, 2, 2).fill(0xFFFFFF); }, true},
        {"the node over the cover destroyed", [](Scene& s) { s.plate->destroy(); }, true},
        {"the cover's group moved", [](Scene& s) { s.scene->setPosition(0, 0.5); }, true},
        {"the cover hidden", [](Scene& s) { s.cover->setVisible(false); }, true},
        {"the whole stage faded", [](Scene& s) { s.stage.setAlpha(0.5); }, true},
    };
    for (const auto& [name, change, drawn] : changes) {
        SCOPED_TRACE(name);
        Scene scene;
        Renderer kept{testing::TEST_SURFACE};
        EXPECT_TRUE(kept.render(scene.stage));
        change(scene);
        EXPECT_EQ(kept.render(scene.stage), drawn);
        EXPECT_EQ(differenceFromFresh(kept, scene.stage), 0);
    }
}

// A room over the rain: a picture opaque but for a window, through which the drop behind it
// shows. What changes under its opaque pixels is not drawn while the room stays as it was.
TEST(RendererTest, ChangesUnderOpaquePixelsOfAnUnchangedPictureAreNotDrawn) {
    struct Scene {
        Stage stage;
        Shape* drop = nullptr;
        Picture* room = nullptr;

        Scene(double roomX, double roomAlpha) {
            drop = stage.emplaceChild<Shape>();
            drop->moveTo(0, 0).lineTo(0, 8).stroke(1, 0xAADDFF, 0.5);
            drop->setPosition(20.5, 4);
            // Two 100 × 60 frames side by side, the window at x 40-59, y 20-39 in the first
            // and at x 0-19 in the second.
            room = stage.emplaceChild<Picture>(
                Image::decodePng(testing::makePng(200, 60, [](int x, int y) {
                    const int inFrame = x % 100;
                    const int windowX = x < 100 ? 40 : 0;
                    const bool window =
                        inFrame >= windowX && inFrame < windowX + 20 && y >= 20 && y < 40;
                    return window ? 0x00000000u : 0xFF402010u + std::uint32_t(x);
                })).image);
            room->setSourceRect(Rect{0, 0, 100, 60});
            room->setPosition(roomX, 0);
            room->setAlpha(roomAlpha);
        }
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool drawn;
        double roomX = 0;
        double roomAlpha = 1;
    };
    const auto behindTheWall = [](Scene& s) { s.drop->setY(30); };
    const std::vector<Case> cases{
        {"the drop falls behind the wall", behindTheWall, false},
        {"the drop moves behind the wall", [](Scene& s) { s.drop->setX(80.5); }, false},
        {"the drop goes", [](Scene& s) { s.drop->destroy(); }, false},
        {"behind the wall of a room placed a third of a pixel right", behindTheWall, false, 0.3},
        {"the drop falls into the window", [](Scene& s) { s.drop->setPosition(50.5, 22); }, true},
        {"the drop falls past the room", [](Scene& s) { s.drop->setY(56); }, true},
        {"the drop falls into the window of a room 40 pixels right",
         [](Scene& s) { s.drop->setPosition(85.5, 22); }, true, 40},
        {"the drop is brought over the wall", [](Scene& s) { s.drop->bringToFront(); }, true},
        {"the room shows another frame",
         [](Scene& s) {
             s.room->setSourceRect(Rect{100, 0, 100, 60});
             s.drop->setY(30);
         },
         true},
        {"the room moves by a whole pixel",
         [](Scene& s) {
             s.room->setX(1);
             s.drop->setY(30);
         },
         true},
        {"behind the wall of a room on a pixel's half", behindTheWall, true, 0.5},
        {"behind the wall of a room not quite opaque", behindTheWall, true, 0, 0.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.roomX, c.roomAlpha);
        Renderer kept{testing::TEST_SURFACE};
        kept.render(scene.stage);
        c.change(scene);
        EXPECT_EQ(kept.render(scene.stage), c.drawn);
        EXPECT_EQ(differenceFromFresh(kept, scene.stage), 0);
    }
}

// A strip of two 100 × 60 frames that differ in a 5 × 5 block at (42, 21): stepping from one to
// the other redraws the 8 × 8 tiles holding the block, unless the picture also moved.
TEST(RendererTest, AnotherFrameOfAStripIsDrawnWhereTheFramesDiffer) {
    struct Case {
        const char* name;
        double x;
        double movedTo;
        std::vector<PixelArea> drawn;
    };
    const std::vector<Case> cases{
        {"in place", 10, 10, {{50, 16, 8, 16}}},
        {"a third of a pixel right", 10.3, 10.3, {{50, 16, 8, 16}}},
        {"moved on", 10, 11, {{9, 0, 103, 61}}},
        {"on a pixel's half", 10.5, 10.5, {{9, 0, 103, 61}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        stage.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0x203040);
        auto* strip = stage.emplaceChild<Picture>(
            Image::decodePng(testing::makePng(200, 60, [](int x, int y) {
                const bool block = x >= 142 && x < 147 && y >= 21 && y < 26;
                return block ? 0xFFFFFFFFu : 0xFF000000u + std::uint32_t(x % 100) * 2;
            })).image);
        strip->setSourceRect(Rect{0, 0, 100, 60});
        strip->setX(c.x);
        Renderer kept{testing::TEST_SURFACE};
        kept.render(stage);
        strip->setSourceRect(Rect{100, 0, 100, 60});
        strip->setX(c.movedTo);
        ASSERT_TRUE(kept.render(stage));
        EXPECT_EQ(std::vector<PixelArea>(kept.changedAreas().begin(), kept.changedAreas().end()),
                  c.drawn);
        EXPECT_EQ(differenceFromFresh(kept, stage), 0);
    }
}

// Two steps between frames drawn: what differs from the frame drawn first is drawn, not only
// what the last step changed. Frame 1 adds a block to frame 0, frame 2 another one to frame 1.
TEST(RendererTest, StepsThroughAStripBetweenDrawnFramesAreAllDrawn) {
    Stage stage;
    auto* strip =
        stage.emplaceChild<Picture>(Image::decodePng(testing::makePng(300, 60, [](int x, int y) {
                                        const int frame = x / 100;
                                        const bool first = frame >= 1 && x % 100 < 10 && y < 10;
                                        const bool second = frame == 2 && x % 100 >= 50 && y >= 40;
                                        return first || second ? 0xFFFFFFFFu : 0xFF400000u;
                                    })).image);
    strip->setSourceRect(Rect{0, 0, 100, 60});
    Renderer kept{testing::TEST_SURFACE};
    kept.render(stage);
    strip->setSourceRect(Rect{100, 0, 100, 60});
    strip->setSourceRect(Rect{200, 0, 100, 60});
    kept.render(stage);
    EXPECT_EQ(differenceFromFresh(kept, stage), 0);
}

// A drawing freed and another made alike where it was, but in another colour: the two are told
// apart even when the new one is given the freed one's memory.
TEST(RendererTest, ADrawingMadeWhereAFreedOneWasIsDrawn) {
    Stage stage;
    Shape* before = stage.emplaceChild<Shape>();
    before->rect(10, 10, 5, 5).fill(0xFF0000);
    Renderer kept{testing::TEST_SURFACE};
    kept.render(stage);
    before->destroy();
    Shape* after = stage.emplaceChild<Shape>();
    after->rect(10, 10, 5, 5).fill(0x00FF00);
    if (static_cast<void*>(after) != static_cast<void*>(before)) {
        GTEST_SKIP() << "the new drawing was given other memory";
    }
    kept.render(stage);
    EXPECT_EQ(differenceFromFresh(kept, stage), 0);
}

// A street of a few moving drops, an animated figure, a changing label, fading blurred lights, a
// plate, splashes made and freed, and a backdrop that comes and goes over all of it. Each
// change is made to two copies alike; the second also redraws an invisible plate over the
// whole screen every frame, so that it is drawn whole each time.
struct ChangingStreet {
    Stage stage;
    std::vector<Shape*> drops;
    Picture* figure = nullptr;
    Text* label = nullptr;
    Container* lights = nullptr;
    Shape* plate = nullptr;
    Container* splashes = nullptr;
    Picture* backdrop = nullptr;
    Picture* room = nullptr;
    Shape* wholeScreen = nullptr;

    explicit ChangingStreet(bool drawnWhole) {
        testing::registerPixelFont();
        stage.emplaceChild<Shape>()->rect(0, 100, 240, 92).fill(0x203040);
        figure = stage.emplaceChild<Picture>(
            Image::decodePng(testing::makePng(32, 16, [](int x, int y) {
                return x < 16 ? 0xFFFF8000u - std::uint32_t(y) : 0x8000FF00u + std::uint32_t(x);
            })).image);
        figure->setSourceRect(Rect{0, 0, 16, 16});
        figure->setPosition(100.5, 120.25);
        auto* rain = stage.emplaceChild<Container>();
        for (int i = 0; i < 3; ++i) {
            Shape* drop = rain->emplaceChild<Shape>();
            drop->moveTo(0, 0).lineTo(0, 6 + i % 5).stroke(1, 0xAADDFF, 0.35);
            drop->setPosition(90 + i * 9.7, i * 7.3);
            drops.push_back(drop);
        }
        // A wall over the rain, with a window that moves between its two frames.
        room = stage.emplaceChild<Picture>(
            Image::decodePng(testing::makePng(120, 50, [](int x, int y) {
                const int windowX = x < 60 ? 20 : 90;
                const bool window = x >= windowX && x < windowX + 20 && y >= 15 && y < 35;
                return window ? 0x40100804u : 0xFF302010u + std::uint32_t(y);
            })).image);
        room->setSourceRect(Rect{0, 0, 60, 50});
        room->setPosition(80, 20);
        splashes = stage.emplaceChild<Container>();
        lights = stage.emplaceChild<Container>();
        lights->setBlur(BlurFilter{15, 3});
        for (int i = 0; i < 3; ++i) {
            lights->emplaceChild<Shape>()->circle(30 + i * 80, 60, 12).fill(0xFF3366 + i * 40);
        }
        plate = stage.emplaceChild<Shape>();
        plate->rect(55, 171, 60, 14).fill(0x000000, 0.6);
        label = stage.emplaceChild<Text>(
            "1,000", TextStyle{.fontFamily = "Press Start 2P", .fontSize = 8, .fill = 0xFFFF00});
        label->setPosition(180, 8);
        backdrop = stage.emplaceChild<Picture>(
            Image::decodePng(testing::makePng(240, 192, [](int x, int y) {
                return 0xFF000000u | std::uint32_t(x << 8 | y);
            })).image);
        backdrop->setVisible(false);
        // Over the figure until the figure is brought to the front.
        stage.emplaceChild<Shape>()->rect(95, 110, 40, 30).fill(0xFFFFFF, 0.5);
        if (drawnWhole) {
            wholeScreen = stage.emplaceChild<Shape>();
        }
    }

    void change(std::mt19937& random, int frame) {
        std::uniform_real_distribution<double> unit(0, 1);
        for (Shape* drop : drops) {
            drop->setY(drop->y() > 192 ? -10 : drop->y() + 4.6);
        }
        if (frame % 10 == 0) {
            figure->setSourceRect(Rect{frame % 20 == 0 ? 0.0 : 16.0, 0, 16, 16});
            figure->setScale(frame % 40 == 0 ? -1 : 1, 1);
        }
        if (unit(random) < 0.2) {
            figure->setX(figure->x() + unit(random) * 6 - 3);
        }
        if (unit(random) < 0.1) {
            label->setText(std::to_string(int(unit(random) * 100000)));
        }
        for (const auto& light : lights->children()) {
            if (unit(random) < 0.1) {
                light->setAlpha(unit(random));
            }
        }
        if (unit(random) < 0.05) {
            lights->setX(unit(random) * 20);
        }
        if (unit(random) < 0.15) {
            Shape* splash = splashes->emplaceChild<Shape>();
            splash->circle(unit(random) * 240, 80 + unit(random) * 92, 2).stroke(1, 0xFFFFFF, 0.4);
        }
        if (!splashes->children().empty() && unit(random) < 0.1) {
            splashes->children().front()->destroy();
        }
        if (unit(random) < 0.05) {
            drops[std::size_t(unit(random) * 3)]->bringToFront();
        }
        if (unit(random) < 0.03) {
            figure->bringToFront();
        }
        if (unit(random) < 0.05) {
            plate->setPosition(std::floor(unit(random) * 20), 0);
        }
        if (frame % 25 == 0) {
            room->setSourceRect(Rect{frame % 50 == 0 ? 0.0 : 60.0, 0, 60, 50});
        }
        if (unit(random) < 0.03) {
            room->setPosition(80 + std::floor(unit(random) * 8) * 0.25, 20);
        }
        if (unit(random) < 0.04) {
            backdrop->setVisible(!backdrop->visible());
        }
        if (wholeScreen != nullptr) {
            wholeScreen->clear().rect(0, 0, 240, 192).fill(0x000000, 0.0);
        }
    }
};

// Drawing only what changed gives, frame by frame, the very picture drawing everything gives.
TEST(RendererTest, DrawingOnlyWhatChangedGivesThePictureOfAWholeFrame) {
    ChangingStreet changed(false);
    ChangingStreet whole(true);
    Renderer partial{testing::TEST_SURFACE};
    Renderer reference{testing::TEST_SURFACE};
    std::mt19937 randomA(7);
    std::mt19937 randomB(7);
    int partialFrames = 0;
    for (int frame = 0; frame < 300; ++frame) {
        changed.change(randomA, frame);
        whole.change(randomB, frame);
        const bool drawn = partial.render(changed.stage);
        ASSERT_TRUE(reference.render(whole.stage));
        ASSERT_EQ(reference.changedAreas().size(), 1u);
        const PixelArea all{0, 0, 240, 192};
        ASSERT_EQ(reference.changedAreas().front(), all);
        if (drawn && !(partial.changedAreas().front() == all)) {
            ++partialFrames;
        }
        ASSERT_EQ(largestDifference(partial, reference), 0) << "frame " << frame;
    }
    // Most frames were drawn over their changed areas only.
    EXPECT_GT(partialFrames, 150);
}

// A blurred picture kept from before a cover came is still right once the cover goes.
TEST(RendererTest, WhatACoverHidIsDrawnAgainWhenItGoes) {
    Stage stage;
    auto* blurred = stage.emplaceChild<Container>();
    blurred->setBlur(BlurFilter{3, 2});
    blurred->emplaceChild<Shape>()->rect(20, 20, 100, 30).fill(0x00FF00);
    auto* cover = stage.emplaceChild<Picture>(
        Image::decodePng(testing::makePng(240, 192, [](int, int) { return 0xFF102030u; })).image);
    Renderer kept{testing::TEST_SURFACE};
    kept.render(stage);
    cover->setVisible(false);
    kept.render(stage);
    EXPECT_EQ(differenceFromFresh(kept, stage), 0);
}

TEST(RendererTest, HiddenNodeHidesEverythingUnderIt) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    group->emplaceChild<Shape>()->rect(0, 0, 10, 10).fill(0xFFFFFF);
    group->setVisible(false);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_FALSE(lit(renderer, 5, 5));
}

TEST(RendererTest, NegativeScaleMirrorsAboutTheOrigin) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    group->setPosition(100, 50);
    group->setScale(-1, 1);
    group->emplaceChild<Shape>()->rect(0, 0, 10, 5).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_TRUE(lit(renderer, 90, 50));
    EXPECT_TRUE(lit(renderer, 99, 54));
    EXPECT_FALSE(lit(renderer, 89, 50));
    EXPECT_FALSE(lit(renderer, 100, 50));
}

TEST(RendererTest, ScaleGrowsAboutTheNodeOrigin) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    group->setPosition(100, 100);
    group->setScale(2);
    group->emplaceChild<Shape>()->rect(-5, -5, 10, 10).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_TRUE(lit(renderer, 90, 90));
    EXPECT_TRUE(lit(renderer, 109, 109));
    EXPECT_FALSE(lit(renderer, 89, 100));
    EXPECT_FALSE(lit(renderer, 110, 100));
}

TEST(RendererTest, ScaleOfZeroShowsNothingAndDoesNotBreakLaterFrames) {
    Stage stage;
    auto* flat = stage.emplaceChild<Container>();
    flat->setScale(0, 1);
    flat->emplaceChild<Shape>()->rect(0, 0, 10, 10).fill(0xFFFFFF);
    stage.emplaceChild<Shape>()->rect(20, 0, 10, 10).fill(0xFFFFFF);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_FALSE(lit(renderer, 0, 5));
    EXPECT_TRUE(lit(renderer, 25, 5));
}

TEST(RendererTest, ValuesThatAreNotNumbersSpoilNothingElse) {
    // Cairo stops drawing for the rest of the frame at the first transform it cannot use;
    // every such value must be kept from it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    Stage stage;
    stage.emplaceChild<Shape>()->circle(10, 10, nan).fill(0xFFFFFF).stroke(nan, 0xFFFFFF);
    stage.emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF, nan).stroke(-2, 0xFFFFFF);
    stage.emplaceChild<Shape>()->moveTo(0, 0).quadraticCurveTo(inf, 0, 5, 5).stroke(1, 0xFFFFFF);
    stage.emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF).setPosition(nan, 0);
    stage.emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF).setAlpha(nan);
    stage.emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF).setScale(inf, 1);
    auto* blurred = stage.emplaceChild<Container>();
    blurred->setBlur(BlurFilter{nan, 3});
    blurred->emplaceChild<Shape>()->rect(0, 0, 5, 5).fill(0xFFFFFF);
    const auto png = testing::makePng(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    auto* picture = stage.emplaceChild<Picture>(Image::decodePng(png).image);
    picture->setSize(nan, 4);
    stage.emplaceChild<Picture>(Image::decodePng(png).image)->setSourceRect(Rect{nan, 0, 2, 2});
    stage.emplaceChild<Text>("nan", TextStyle{.fontSize = nan});
    stage.emplaceChild<Text>("zero", TextStyle{.fontSize = 0});
    stage.emplaceChild<Shape>()->rect(200, 100, 10, 10).fill(0xFF0000);  // drawn last
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    EXPECT_EQ(rgbAt(renderer, 205, 105).r, 255);
}

TEST(RendererTest, WritesASnapshotThatDecodesBack) {
    Stage stage;
    stage.emplaceChild<Shape>()->rect(0, 0, 10, 10).fill(0xFF0000);
    Renderer renderer{testing::TEST_SURFACE};
    renderer.render(stage);
    const auto path = std::filesystem::temp_directory_path() /
                      ("korvan-renderer-test-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer.writePng(path.string()));
    EXPECT_FALSE(renderer.writePng("/nonexistent-folder/x.png"));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::byte> bytes(std::filesystem::file_size(path));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    std::filesystem::remove(path);
    const auto decoded = Image::decodePng(bytes);
    ASSERT_TRUE(decoded.image);
    EXPECT_EQ(decoded.image->width(), testing::TEST_SURFACE.width);
    EXPECT_EQ(decoded.image->height(), testing::TEST_SURFACE.height);
}

}  // namespace
}  // namespace engine
