/*
 * Sends presses and pointer moves to a PointerRouter over a small Stage and checks which handlers
 * ran, in what order, and which cursor results. The fixture's control() builds 40 px squares that
 * log their name when pressed, so one shared log records the path of a press from the control up
 * through its ancestors. Hover tests log over and out in the same way.
 */
#include "engine/scene/pointer_router.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"

namespace engine {
namespace {

// Makes an event in stage coordinates with the primary button held unless told otherwise.
constexpr PointerEvent press(double x, double y, unsigned buttons = PointerEvent::PRIMARY) {
    return {x, y, buttons};
}

class PointerRouterTest : public ::testing::Test {
protected:
    // An interactive group holding a filled square, logging its presses under `name`.
    Container* control(Container& parent, const std::string& name, double x, double y) {
        auto* group = parent.emplaceChild<Container>();
        group->setPosition(x, y);
        group->setInteractive(true);
        group->emplaceChild<Shape>()->rect(0, 0, 40, 40).fill(0xFFFFFF);
        // The name is captured by copy, because the handler outlives the reference passed in. A
        // test that later sets its own press handler replaces this one.
        group->setOnPointerDown([this, name](const PointerEvent&) { log.push_back(name); });
        return group;
    }

    Stage stage;
    // Declared after the stage it is built on, so it is also destroyed before it.
    PointerRouter router{stage};
    std::vector<std::string> log;
};

TEST_F(PointerRouterTest, PressReachesTheControlAndItsAncestorsOnly) {
    auto* panel = control(stage, "panel", 0, 0);
    control(*panel, "beneath", 100, 0);  // a sibling under the pressed control
    // Both children lie at the same place and the one added later is on top, so it alone takes the
    // press. It also lies outside the panel's own square, yet the panel still hears of it as its
    // parent.
    control(*panel, "button", 100, 0);
    control(stage, "elsewhere", 180, 0);
    EXPECT_TRUE(router.pointerDown(press(110, 10)));
    EXPECT_EQ(log, (std::vector<std::string>{"button", "panel"}));
}

TEST_F(PointerRouterTest, APressHitsWhatCoversTheCentreOfItsPixel) {
    // A 40 px square from x 100: pixels 100 to 139.
    control(stage, "button", 100, 0)->setCursor(Cursor::Pointer);
    // The position is taken to the centre of its pixel before testing: 99.9 falls in pixel 99,
    // whose centre 99.5 misses the square, while 139.9 falls in pixel 139, whose centre 139.5 is
    // still inside.
    const struct {
        double x;
        bool hits;
    } cases[] = {{99, false}, {99.9, false}, {100, true}, {139, true}, {139.9, true}, {140, false}};
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(router.pointerDown(press(c.x, 10)), c.hits) << c.x;
        EXPECT_EQ(log.size(), c.hits ? 1U : 0U) << c.x;
    }
    // Hovering follows the same pixels.
    router.pointerMove(139, 10);
    EXPECT_EQ(router.cursor(), Cursor::Pointer);
    router.pointerMove(140, 10);
    EXPECT_EQ(router.cursor(), Cursor::Default);
}

TEST_F(PointerRouterTest, NonInteractiveAncestorsHandlersStillRun) {
    auto* layer = stage.emplaceChild<Container>();
    // The layer is never made interactive, but the press on the button inside it still climbs to
    // its handler.
    layer->setOnPointerDown([this](const PointerEvent&) { log.push_back("layer"); });
    control(*layer, "button", 0, 0);
    router.pointerDown(press(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"button", "layer"}));
}

TEST_F(PointerRouterTest, HandlerReceivesPositionAndButtons) {
    auto* slider = control(stage, "slider", 150, 87);
    PointerEvent seen;
    slider->setOnPointerDown([&](const PointerEvent& e) { seen = e; });
    router.pointerDown(press(180.5, 91, PointerEvent::PRIMARY | PointerEvent::SECONDARY));
    // The handler gets the position as it was passed in: neither relative to the slider, which
    // would be 30.5 and 4, nor moved to the pixel's centre, which would make y 91.5.
    EXPECT_DOUBLE_EQ(seen.x, 180.5);
    EXPECT_DOUBLE_EQ(seen.y, 91);
    EXPECT_EQ(seen.buttons, PointerEvent::PRIMARY | PointerEvent::SECONDARY);
}

TEST_F(PointerRouterTest, SurfaceListenerHearsEveryPressAndWhetherAControlTookIt) {
    control(stage, "button", 0, 0);
    std::vector<bool> taken;
    // The flag matches what pointerDown returns, and the listener is called even when the press
    // hits nothing.
    router.setSurfacePressListener(
        [&](const PointerEvent&, bool controlTookIt) { taken.push_back(controlTookIt); });
    EXPECT_TRUE(router.pointerDown(press(10, 10)));
    EXPECT_FALSE(router.pointerDown(press(100, 100)));
    EXPECT_EQ(taken, (std::vector<bool>{true, false}));
}

TEST_F(PointerRouterTest, HandlerMayDestroyItsOwnControlAndAncestors) {
    // The settings overlay closes (is destroyed) from a press on its own background.
    auto* overlay = stage.emplaceChild<Container>();
    overlay->setOnPointerDown([this](const PointerEvent&) { log.push_back("overlay"); });
    auto* background = control(*overlay, "background", 0, 0);
    // Lets the test ask whether the overlay is gone without touching its pointer, which must not
    // be used after the press.
    const auto life = overlay->lifetime();
    background->setOnPointerDown([overlay, this](const PointerEvent&) {
        log.push_back("background");
        overlay->destroy();
    });
    EXPECT_TRUE(router.pointerDown(press(10, 10)));
    EXPECT_TRUE(life.expired());
    // The overlay's handler would be next on the way up, but its node was destroyed by then, so
    // the router must stop without calling it.
    EXPECT_EQ(log, (std::vector<std::string>{"background"}));
}

TEST_F(PointerRouterTest, HoverNotifiesOverAndOutAndPicksTheCursor) {
    auto* button = control(stage, "button", 0, 0);
    button->setCursor(Cursor::Pointer);
    auto* background = control(stage, "background", 100, 0);
    background->setCursor(Cursor::Default);
    button->setOnPointerOver([this] { log.push_back("over"); });
    button->setOnPointerOut([this] { log.push_back("out"); });

    router.pointerMove(10, 10);
    EXPECT_EQ(router.cursor(), Cursor::Pointer);
    router.pointerMove(20, 20);  // still over: no second notification
    router.pointerMove(110, 10);
    EXPECT_EQ(router.cursor(), Cursor::Default);
    router.pointerMove(10, 10);
    // Nothing lies here, so leaving for empty space must give an out and the default cursor, just
    // as leaving for another control did.
    router.pointerMove(200, 100);
    EXPECT_EQ(router.cursor(), Cursor::Default);
    EXPECT_EQ(log, (std::vector<std::string>{"over", "out", "over", "out"}));
}

TEST_F(PointerRouterTest, CursorIsInheritedFromTheNearestAncestorThatSetsOne) {
    auto* row = control(stage, "row", 0, 0);
    row->setCursor(Cursor::Pointer);
    auto* part = control(*row, "part", 0, 0);
    router.pointerMove(10, 10);
    EXPECT_EQ(router.cursor(), Cursor::Pointer);
    // Setting Default counts as a choice of its own and hides the row's cursor, unlike setting
    // none at all.
    part->setCursor(Cursor::Default);
    router.pointerMove(11, 10);
    EXPECT_EQ(router.cursor(), Cursor::Default);
}

TEST_F(PointerRouterTest, RefreshNoticesAControlHiddenUnderAStillPointer) {
    auto* button = control(stage, "button", 0, 0);
    button->setCursor(Cursor::Pointer);
    button->setOnPointerOut([this] { log.push_back("out"); });
    router.refresh();  // no pointer yet: nothing to do
    EXPECT_EQ(router.cursor(), Cursor::Default);
    router.pointerMove(10, 10);
    button->setVisible(false);
    // The pointer has not moved; refresh() tests its last position again, against the stage as it
    // is now.
    router.refresh();
    EXPECT_EQ(router.cursor(), Cursor::Default);
    EXPECT_EQ(log, (std::vector<std::string>{"out"}));
}

TEST_F(PointerRouterTest, PointerLeavingTheWindowLeavesWhatItHoveredUntilItComesBack) {
    auto* button = control(stage, "button", 0, 0);
    button->setCursor(Cursor::Pointer);
    button->setOnPointerOver([this] { log.push_back("over"); });
    button->setOnPointerOut([this] { log.push_back("out"); });
    router.pointerMove(10, 10);
    // Leaving drops the pointer's position as well as the hover, so a later refresh() has nothing
    // to test.
    router.pointerLeave();
    EXPECT_EQ(router.cursor(), Cursor::Default);
    // A still stage is not hovered again from where the pointer was.
    router.refresh();
    EXPECT_EQ(router.cursor(), Cursor::Default);
    // The same position as before leaving must still count as a new arrival, giving a second over.
    router.pointerMove(10, 10);
    EXPECT_EQ(router.cursor(), Cursor::Pointer);
    EXPECT_EQ(log, (std::vector<std::string>{"over", "out", "over"}));
}

TEST_F(PointerRouterTest, HoveredNodeThatIsDestroyedGetsNoOut) {
    auto* button = control(stage, "button", 0, 0);
    button->setOnPointerOut([this] { log.push_back("out"); });
    router.pointerMove(10, 10);
    button->destroy();
    // Still within the square's old place. The router has to notice that the node it remembers is
    // gone before it would call its out handler.
    router.pointerMove(10, 11);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(router.cursor(), Cursor::Default);
}

}  // namespace
}  // namespace engine
