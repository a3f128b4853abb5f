/*
 * Checks which node Stage::hitTest returns for a point in stage coordinates. Each test builds a
 * small tree, mostly through control(), and compares the result with a pointer kept from building
 * it, or with nullptr for a miss. Nothing is rendered: the answer follows from geometry,
 * visibility, child order and the interactive flag. One test also watches interactiveInside(),
 * which has to follow controls as they leave the tree.
 */
#include "engine/scene/stage.hpp"

#include <gtest/gtest.h>

#include "engine/scene/image.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/text.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/png_fixture.hpp"

namespace engine {
namespace {

// An interactive group at (x, y) holding one shape.
Container* control(Container& parent, double x, double y) {
    // The group starts empty; callers add drawings in coordinates relative to (x, y). The parent
    // owns it, so the returned pointer is only for comparing and adjusting.
    auto* group = parent.emplaceChild<Container>();
    group->setPosition(x, y);
    group->setInteractive(true);
    return group;
}

TEST(StageTest, OutlineOnlyShapeIsHitOnlyOnItsLine) {
    // START's frame: 2 px wide, nothing inside.
    Stage stage;
    auto* start = control(stage, 120, 157);
    start->emplaceChild<Shape>()->rect(-50, -14, 100, 28).stroke(2, 0xFF0000);
    // The top edge lies at 157 - 14 = 143, so the 2 px line covers y 142 to 144; the left edge at
    // 70 covers x 69 to 71.
    EXPECT_EQ(stage.hitTest(120, 142.5), start);
    EXPECT_EQ(stage.hitTest(120, 143.9), start);
    EXPECT_EQ(stage.hitTest(70.5, 157), start);
    EXPECT_EQ(stage.hitTest(120, 157), nullptr);
    EXPECT_EQ(stage.hitTest(120, 145), nullptr);
    EXPECT_EQ(stage.hitTest(120, 141.5), nullptr);
}

TEST(StageTest, FillAtAlphaZeroIsStillHit) {
    Stage stage;
    auto* icon = control(stage, 8, 168);
    icon->emplaceChild<Shape>()->rect(-4, -4, 24, 24).fill(0x000000, 0);
    // The icon's box spans x 4 to 28 and y 164 to 188 on the stage.
    EXPECT_EQ(stage.hitTest(4.5, 164.5), icon);
    EXPECT_EQ(stage.hitTest(27.5, 187.5), icon);
    EXPECT_EQ(stage.hitTest(28.5, 170), nullptr);
}

TEST(StageTest, HiddenNodesAreNeverHit) {
    Stage stage;
    auto* group = control(stage, 0, 0);
    group->emplaceChild<Shape>()->rect(0, 0, 50, 50).fill(0xFFFFFF);
    group->setVisible(false);
    EXPECT_EQ(stage.hitTest(10, 10), nullptr);

    // The shown group now lies beneath a second control at the same place, so getting the group
    // back proves the upper one was passed over.
    group->setVisible(true);
    auto* wrapper = stage.emplaceChild<Container>();
    auto* inner = control(*wrapper, 0, 0);
    inner->emplaceChild<Shape>()->rect(0, 0, 50, 50).fill(0xFFFFFF);
    wrapper->setVisible(false);  // a hidden ancestor hides it too
    EXPECT_EQ(stage.hitTest(10, 10), group);
}

TEST(StageTest, TopmostControlWins) {
    Stage stage;
    auto* below = control(stage, 0, 0);
    below->emplaceChild<Shape>()->rect(0, 0, 50, 50).fill(0xFFFFFF);
    auto* above = control(stage, 25, 0);
    above->emplaceChild<Shape>()->rect(0, 0, 50, 50).fill(0xFFFFFF);
    EXPECT_EQ(stage.hitTest(30, 10), above);
    EXPECT_EQ(stage.hitTest(10, 10), below);
    // Both squares cover x 25 to 50, so only the order of the siblings decides at x 30.
    below->bringToFront();
    EXPECT_EQ(stage.hitTest(30, 10), below);
}

TEST(StageTest, DrawingsOutsideControlsLetPressesThrough) {
    Stage stage;
    auto* button = control(stage, 0, 0);
    button->emplaceChild<Shape>()->rect(0, 0, 50, 50).fill(0xFFFFFF);
    const auto png = testing::makePng(100, 100, [](int, int) { return 0xFFFFFFFFu; });
    stage.emplaceChild<Picture>(Image::decodePng(png).image);  // a cover picture on top
    stage.emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0x000000, 0.3);  // a dim layer
    // Both later drawings cover this point too, but neither has an interactive ancestor, so the
    // search goes on to the button below.
    EXPECT_EQ(stage.hitTest(10, 10), button);
    EXPECT_EQ(stage.hitTest(80, 80), nullptr);
}

TEST(StageTest, PartsOfAControlCountForTheControl) {
    testing::registerPixelFont();
    Stage stage;
    auto* box = control(stage, 80, 95);
    box->emplaceChild<Shape>()->roundRect(0, 0, 16, 16, 2).fill(0x000000, 0.7);
    box->emplaceChild<Text>("SOUND", TextStyle{.fontFamily = "Press Start 2P", .fontSize = 8})
        ->setPosition(22, 1);
    EXPECT_EQ(stage.hitTest(88, 103), box);
    // The label starts at (102, 96), while the square ends at x 96.
    EXPECT_EQ(stage.hitTest(103, 97), box);      // on the label's box
    EXPECT_EQ(stage.hitTest(99, 103), nullptr);  // between square and label
}

TEST(StageTest, InnermostInteractiveNodeIsTheHit) {
    Stage stage;
    auto* overlay = control(stage, 0, 0);
    overlay->emplaceChild<Shape>()->rect(0, 0, 240, 192).fill(0x000000, 0.85);
    auto* row = control(*overlay, 20, 55);
    row->emplaceChild<Shape>()->rect(130, 0, 36, 16).fill(0x330000);
    // The row's box spans x 150 to 186 and y 55 to 71; the overlay's fill lies under it as well,
    // yet the nearer interactive ancestor wins.
    EXPECT_EQ(stage.hitTest(160, 60), row);
    EXPECT_EQ(stage.hitTest(100, 60), overlay);
}

// Controls are found however the tree came to hold them: built apart and added deep inside
// plain groups, taken out again, or made interactive and plain again after being added.
TEST(StageTest, ControlsAreFoundWhereverTheTreeCameToHoldThem) {
    Stage stage;
    auto* outer = stage.emplaceChild<Container>();
    auto* inner = outer->emplaceChild<Container>();
    auto built = std::make_unique<Container>();
    built->setInteractive(true);
    built->emplaceChild<Shape>()->rect(10, 10, 20, 20).fill(0xFF0000);
    Container* button = built.get();
    EXPECT_EQ(stage.hitTest(15, 15), nullptr);
    // The flag was set before the node had a parent, so adding it must make the control known to
    // every ancestor, here through two plain groups.
    inner->addChild(std::move(built));
    EXPECT_EQ(stage.hitTest(15, 15), button);

    button->setInteractive(false);
    EXPECT_EQ(stage.hitTest(15, 15), nullptr);
    button->setInteractive(true);
    EXPECT_EQ(stage.hitTest(15, 15), button);

    // Holding the returned owner keeps the node alive, so `button` stays valid for the checks
    // after it is added again.
    std::unique_ptr<Node> taken = button->removeFromParent();
    EXPECT_EQ(stage.hitTest(15, 15), nullptr);
    EXPECT_EQ(stage.interactiveInside(), 0u);
    stage.addChild(std::move(taken));
    EXPECT_EQ(stage.hitTest(15, 15), button);
    stage.destroyChildren();
    EXPECT_EQ(stage.interactiveInside(), 0u);
}

TEST(StageTest, HitFollowsScaleAndMirroring) {
    Stage stage;
    auto* button = control(stage, 100, 100);
    button->setScale(-1.1, 1.1);
    button->emplaceChild<Shape>()->rect(0, -5, 20, 10).fill(0xFFFFFF);
    // Mirrored and scaled, local x 0 to 20 lands on 100 down to 78, and local y -5 to 5 on 94.5 to
    // 105.5.
    EXPECT_EQ(stage.hitTest(80, 100), button);
    EXPECT_EQ(stage.hitTest(120, 100), nullptr);
    EXPECT_EQ(stage.hitTest(90, 105.4), button);
    EXPECT_EQ(stage.hitTest(90, 105.6), nullptr);
    // A zero scale cannot be inverted, so no stage point maps back to a single local one; the test
    // expects a plain miss.
    button->setScale(0, 1);
    EXPECT_EQ(stage.hitTest(90, 100), nullptr);
}

}  // namespace
}  // namespace engine
