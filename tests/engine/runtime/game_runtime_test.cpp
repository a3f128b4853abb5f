/*
 * Checks when the runtime draws a frame and when it leaves the last one standing. A case starts
 * from a small stage whose first frame is already drawn, changes something or nothing, and reads
 * the result of render(): true for a frame drawn, false for one skipped. A drawn frame uses up the
 * pending change, so the order of changes and renders is part of what is tested. Further cases
 * move the target between the renderer's own pixels and a caller's buffer, or ask for a whole
 * redraw, then compare bytes and changed areas.
 */
#include "engine/runtime/game_runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset_table.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/random/random_source.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/text.hpp"
#include "tests/engine/scene/png_fixture.hpp"

namespace engine {
namespace {

// A small play-like stage: a layer holding a shape, a text and a strip picture, under a
// second layer holding an empty shape, all drawn once before each case.
struct RenderedStage {
    RenderedStage() {
        layer = stage().emplaceChild<Container>();
        shape = layer->emplaceChild<Shape>();
        shape->circle(20, 20, 5).fill(0xFF0000, 0.6);
        text = layer->emplaceChild<Text>("12,345");
        // A strip of two frames, red then green.
        picture =
            layer->emplaceChild<Picture>(Image::decodePng(testing::makePng(8, 4, [](int x, int) {
                                             return x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
                                         })).image);
        // Shows columns 0 to 3 of the strip, the red frame. Moving the rectangle to x = 4 shows
        // the green one without touching the image.
        picture->setSourceRect(Rect{0, 0, 4, 4});
        other = stage().emplaceChild<Container>();
        empty = other->emplaceChild<Shape>();
        // Uses up the change that building the stage made, so a later true can only come from what
        // the case itself does. It is an EXPECT because gtest's ASSERT macros return from the
        // function and do not compile in a constructor.
        EXPECT_TRUE(runtime.render()) << "the first frame is always drawn";
    }

    Container& stage() { return runtime.app().stage; }

    // The clock, random source and content are declared before the runtime because it is
    // constructed from them: members are initialised in this order and destroyed in reverse.
    VirtualClock clock;
    RandomSource random{1};
    AssetTable content{{}};
    GameRuntime runtime{clock, random, content, {24, 24}};
    // These pointers own nothing, since the nodes belong to their parent containers. After a case
    // destroys a node, its pointer here dangles and must not be used.
    Container* layer = nullptr;
    Shape* shape = nullptr;
    Text* text = nullptr;
    Picture* picture = nullptr;
    Container* other = nullptr;
    Shape* empty = nullptr;
};

struct Change {
    std::string name;
    std::function<void(RenderedStage&)> apply;
};

TEST(GameRuntimeRenderTest, AnUnchangedStageIsNotDrawnAgain) {
    RenderedStage still;
    EXPECT_FALSE(still.runtime.render());
    // Passing time and a tick are no change in themselves: nothing on this stage moves with the
    // clock.
    still.clock.advance(1000.0 / 60);
    still.runtime.tick();
    EXPECT_FALSE(still.runtime.render());
}

// The window hands in its own pixels: an unchanged stage is drawn there whole at once, then
// only what changes; back in the renderer's own pixels, whole again.
TEST(GameRuntimeRenderTest, PixelsHandedInGetTheWholePictureThenItsChanges) {
    RenderedStage t;
    const Renderer& renderer = t.runtime.renderer();
    const int stride = 24 * 4;
    // Copied before the target changes, because pixels() later points into the window. The copy
    // takes rows of 24 pixels at 4 bytes, 96 bytes each, with no padding between them.
    const std::vector<std::uint8_t> ownPicture(renderer.pixels(), renderer.pixels() + stride * 24);
    std::vector<std::uint8_t> window(std::size_t(stride) * 24, 0x5A);
    // Asks for pixels() at each call, so it compares with whichever target is current at that
    // moment.
    const auto shows = [&](const std::vector<std::uint8_t>& picture) {
        return std::equal(picture.begin(), picture.end(), renderer.pixels());
    };

    t.runtime.drawInto(window.data(), stride);
    EXPECT_TRUE(t.runtime.render());
    // Equal addresses, not just equal bytes: the window itself is the target. The vector is not
    // resized while it serves as one, as that could move its memory.
    EXPECT_EQ(renderer.pixels(), window.data());
    EXPECT_TRUE(shows(ownPicture));
    t.runtime.drawInto(window.data(), stride);
    EXPECT_FALSE(t.runtime.render()) << "the same pixels again";

    t.shape->setPosition(1, 0);
    EXPECT_TRUE(t.runtime.render());
    // The circle spans x 15 to 25 before the move and 16 to 26 after it. Both places overlap and
    // are expected as one area, smaller than the 576 pixels of the full picture.
    EXPECT_EQ(renderer.changedAreas().size(), 1u);
    EXPECT_LT(renderer.changedAreas().front().area(), 24 * 24);
    const std::vector<std::uint8_t> moved(window);
    // Wiped once the expected picture is saved, so the match at the end cannot come from bytes
    // read back out of the window.
    std::fill(window.begin(), window.end(), 0x5A);

    t.runtime.drawInto(nullptr, 0);
    EXPECT_TRUE(t.runtime.render());
    EXPECT_NE(renderer.pixels(), window.data());
    EXPECT_TRUE(shows(moved));
}

// After frames nobody saw, the window's pixels may hold anything: the next frame is drawn whole,
// unchanged stage or not, and then only what changes again.
TEST(GameRuntimeRenderTest, AWholeRedrawDrawsEveryPixelOnce) {
    RenderedStage t;
    Renderer& renderer = t.runtime.renderer();
    const int stride = 24 * 4;
    const std::vector<std::uint8_t> picture(renderer.pixels(), renderer.pixels() + stride * 24);
    std::vector<std::uint8_t> window(std::size_t(stride) * 24, 0);
    t.runtime.drawInto(window.data(), stride);
    ASSERT_TRUE(t.runtime.render());
    std::fill(window.begin(), window.end(), 0x5A);  // what the window lost meanwhile

    // The request lasts for one frame: the render that follows uses it up, and the one after that
    // is skipped again.
    t.runtime.redrawWhole();
    EXPECT_TRUE(t.runtime.render()) << "drawn although the stage did not change";
    EXPECT_TRUE(std::equal(window.begin(), window.end(), picture.begin()));
    EXPECT_FALSE(t.runtime.render()) << "once only";

    // With a whole redraw and a small change both pending, the whole redraw wins: the single
    // changed area is 24 × 24 = 576 pixels, not just the surroundings of the circle.
    t.runtime.redrawWhole();
    t.shape->setPosition(1, 0);
    EXPECT_TRUE(t.runtime.render());
    ASSERT_EQ(renderer.changedAreas().size(), 1u);
    EXPECT_EQ(renderer.changedAreas().front().area(), 24 * 24) << "whole, not only the shape";
}

TEST(GameRuntimeRenderTest, EachKindOfChangeIsDrawnOnceThenNotAgain) {
    // An entry counts as a change even if the picture ends up identical: clearing a shape and
    // giving it the same circle and fill again is drawn, because the drawing commands were issued
    // anew.
    const Change changes[] = {
        {"position", [](RenderedStage& t) { t.shape->setPosition(1, 0); }},
        {"x alone", [](RenderedStage& t) { t.text->setX(3); }},
        {"scale", [](RenderedStage& t) { t.layer->setScale(-1, 1); }},
        {"visibility", [](RenderedStage& t) { t.text->setVisible(false); }},
        {"opacity", [](RenderedStage& t) { t.layer->setAlpha(0.5); }},
        {"blur",
         [](RenderedStage& t) {
             t.layer->setBlur(BlurFilter{15, 3});
         }},
        {"child added",
         [](RenderedStage& t) { t.other->emplaceChild<Shape>()->rect(0, 0, 2, 2).fill(0xFFFFFF); }},
        {"child destroyed", [](RenderedStage& t) { t.text->destroy(); }},
        {"children destroyed", [](RenderedStage& t) { t.layer->destroyChildren(); }},
        {"brought to front", [](RenderedStage& t) { t.shape->bringToFront(); }},
        {"detached node changed and added again",
         [](RenderedStage& t) {
             // The render in between uses up the removal. The true expected afterwards therefore
             // comes from adding the node back, and its opacity was changed while it was off the
             // stage.
             auto node = t.shape->removeFromParent();
             t.runtime.render();
             node->setAlpha(0.2);
             t.other->addChild(std::move(node));
         }},
        {"shape cleared", [](RenderedStage& t) { t.shape->clear(); }},
        {"shape redrawn the same",
         [](RenderedStage& t) { t.shape->clear().circle(20, 20, 5).fill(0xFF0000, 0.6); }},
        {"shape stroked",
         [](RenderedStage& t) { t.shape->moveTo(0, 0).lineTo(5, 5).stroke(1, 0xFFFFFF); }},
        {"text", [](RenderedStage& t) { t.text->setText("12,346"); }},
        {"text colour", [](RenderedStage& t) { t.text->setFill(0x00FF00); }},
        {"text anchor", [](RenderedStage& t) { t.text->setAnchor(0.5, 0.5); }},
        {"text style", [](RenderedStage& t) { t.text->setStyle(TextStyle{.fontSize = 16}); }},
        {"animation frame",
         [](RenderedStage& t) {
             t.picture->setSourceRect(Rect{4, 0, 4, 4});
         }},
        {"picture size", [](RenderedStage& t) { t.picture->setSize(8, 8); }},
        {"picture anchor", [](RenderedStage& t) { t.picture->setAnchor(0.5, 0.5); }},
        {"hover",
         [](RenderedStage& t) {
             // The pointer lands on the circle's centre, and the change to draw is the scale set
             // by the handler. Capturing t by reference works because the stage outlives both
             // renders.
             t.shape->setInteractive(true);
             t.shape->setOnPointerOver([&t] { t.shape->setScale(1.1); });
             t.runtime.pointer().pointerMove(20, 20);
         }},
    };
    for (const Change& change : changes) {
        // A new stage for each entry keeps changes from adding up and gives valid pointers again
        // after an entry that destroyed nodes.
        RenderedStage fresh;
        change.apply(fresh);
        EXPECT_TRUE(fresh.runtime.render()) << change.name;
        // The second render catches a change that is noticed but not used up, which would redraw
        // the same picture on every frame.
        EXPECT_FALSE(fresh.runtime.render()) << change.name << ", a second time";
    }
}

TEST(GameRuntimeRenderTest, SettingWhatIsAlreadyThereIsNoChange) {
    // The values repeat what a new node or the stage's constructor already set: position 0, 0,
    // visible, opacity 1, the first frame of the strip. The second layer is already the stage's
    // last child, and (5, 5) lies outside the circle.
    const Change sameness[] = {
        {"same position", [](RenderedStage& t) { t.shape->setPosition(0, 0); }},
        {"same visibility", [](RenderedStage& t) { t.text->setVisible(true); }},
        {"same opacity", [](RenderedStage& t) { t.layer->setAlpha(1); }},
        {"same text", [](RenderedStage& t) { t.text->setText("12,345"); }},
        {"same animation frame",
         [](RenderedStage& t) {
             t.picture->setSourceRect(Rect{0, 0, 4, 4});
         }},
        {"last child to the front", [](RenderedStage& t) { t.other->bringToFront(); }},
        {"empty shape cleared", [](RenderedStage& t) { t.empty->clear(); }},
        {"pointer over nothing that reacts",
         [](RenderedStage& t) { t.runtime.pointer().pointerMove(5, 5); }},
    };
    for (const Change& change : sameness) {
        RenderedStage fresh;
        change.apply(fresh);
        EXPECT_FALSE(fresh.runtime.render()) << change.name;
    }
}

}  // namespace
}  // namespace engine
