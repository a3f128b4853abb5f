/*
 * Checks the bar of two text buttons, room and shop, that leads from the street to other scenes:
 * where the plates are drawn, how a button looks while hovered, which presses it takes and in
 * which game states the bar shows. The plates are translucent black over a backdrop of level 200,
 * so a single channel tells bare backdrop, plate and hovered plate apart. Drawing is read after
 * render(); presses are read from `pressed`, which the two callbacks fill.
 */
#include "game/ui/text_button.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "game/ui/ui_scene_buttons.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

// The backdrop under a plate of black at alpha 0.6, and at 0.6 × 0.8 while hovered.
constexpr int UNDER_PLATE = 80;
// 200 × (1 − 0.6) = 80 at rest and 200 × (1 − 0.48) = 104 when hovered.
constexpr int UNDER_HOVERED_PLATE = 104;

class SceneButtonsTest : public ::testing::Test, protected testing::UITestStage {
protected:
    void SetUp() override {
        engine::testing::registerPixelFont();
        // The font is registered first, so that it is there when init builds the labels.
        bar.init([this] { pressed.push_back("room"); }, [this] { pressed.push_back("shop"); });
    }

    int level(int x, int y) { return rgb(x, y).g; }
    const TextButton& room() const { return *bar.buttons()[0]; }

    UISceneButtons bar{app.app};
    std::vector<std::string> pressed;
};

TEST_F(SceneButtonsTest, PlatesSpanTheirStatedPixels) {
    render();
    // Each plate is 60 × 14: the first covers x 55 to 114, the second x 125 to 184, both y 171 to
    // 184, with a 10 px gap between them.
    for (const int left : {55, 125}) {
        const int right = left + 59;
        const int middle = left + 30;
        const struct {
            int x;
            int y;
            int expected;
        } probes[] = {
            {left, 178, UNDER_PLATE},
            {left - 1, 178, 200},
            {right, 178, UNDER_PLATE},
            {right + 1, 178, 200},
            {left + 2, 171, UNDER_PLATE},
            {left + 2, 170, 200},
            {left + 2, 184, UNDER_PLATE},
            {left + 2, 185, 200},
            {middle - 27, 172, UNDER_PLATE},  // inside, left of the label
            {left, 171, 200},                 // the rounded corners
            {right, 184, 200},
        };
        for (const auto& [x, y, expected] : probes) {
            EXPECT_EQ(level(x, y), expected) << "at (" << x << ", " << y << ")";
        }
        // The red label lies on the plate's middle row.
        int redPixels = 0;
        // The scan stays at least 6 px inside the plate's sides; one red pixel is enough, so the
        // label's exact shape does not matter.
        for (int x = left + 6; x < right - 5; ++x) {
            redPixels += red(x, 178) ? 1 : 0;
        }
        EXPECT_GT(redPixels, 0) << "plate at " << left;
    }
}

TEST_F(SceneButtonsTest, HoverGrowsTheButtonAndLightensThePlateUntilThePointerLeaves) {
    app.pointer.pointerMove(85, 178);
    EXPECT_DOUBLE_EQ(room().node().scaleX(), 1.1);
    EXPECT_DOUBLE_EQ(room().node().scaleY(), 1.1);
    EXPECT_DOUBLE_EQ(room().plate().alpha(), 0.8);
    render();
    // 10 % larger: 66 × 15.4 about the centre, so x 52 to 117.
    EXPECT_EQ(level(60, 178), UNDER_HOVERED_PLATE);
    // Column 53 lies outside the resting plate, which starts at 55, and inside the grown one,
    // which gains 3 px on each side. It therefore tells growth from a mere change of shade, and
    // must read 200 again once the pointer has left.
    EXPECT_EQ(level(53, 178), UNDER_HOVERED_PLATE);
    EXPECT_EQ(level(116, 178), UNDER_HOVERED_PLATE);
    // The other button is untouched.
    EXPECT_EQ(level(130, 178), UNDER_PLATE);

    app.pointer.pointerMove(20, 100);
    EXPECT_DOUBLE_EQ(room().node().scaleX(), 1);
    EXPECT_DOUBLE_EQ(room().plate().alpha(), 1);
    render();
    EXPECT_EQ(level(60, 178), UNDER_PLATE);
    EXPECT_EQ(level(53, 178), 200);
}

// The touch area is the full rectangle: the press at (184, 184) acts, although the rounded corner
// leaves that pixel bare in the plate test above.
TEST_F(SceneButtonsTest, AnyButtonPressActsOnItsPlateOnly) {
    const struct {
        double x;
        double y;
        unsigned buttons;
        std::vector<std::string> effect;
    } cases[] = {
        {85, 178, engine::PointerEvent::PRIMARY, {"room"}},
        {56, 172, engine::PointerEvent::SECONDARY, {"room"}},
        {155, 178, engine::PointerEvent::AUXILIARY, {"shop"}},
        {184, 184, engine::PointerEvent::PRIMARY, {"shop"}},
        {120, 178, engine::PointerEvent::PRIMARY, {}},  // between the plates
        {85, 169, engine::PointerEvent::PRIMARY, {}},   // above
        {186, 178, engine::PointerEvent::PRIMARY, {}},  // right of [SHOP]
    };
    for (const auto& [x, y, buttons, effect] : cases) {
        // Cleared for each case, so `effect` lists the whole result of a single press.
        pressed.clear();
        press(x, y, buttons);
        EXPECT_EQ(pressed, effect) << "at (" << x << ", " << y << ")";
    }
}

TEST_F(SceneButtonsTest, BarShowsOnlyOnTheStreetAndInTheIdleView) {
    EXPECT_TRUE(bar.shown());
    const struct {
        GameState state;
        bool shown;
    } cases[] = {
        {GameState::DIALOGUE_SCENE, false}, {GameState::ACTIVE, true},
        {GameState::BATTLE_SCENE, false},   {GameState::IDLE, true},
        {GameState::ROOM_SCENE, false},     {GameState::IDLE_SCENE, true},
        {GameState::SHOP_SCENE, false},
    };
    // Shown and hidden states alternate in the table, so each setState() has to change the bar and
    // none passes on a leftover value. The press at the room button's centre checks that a hidden
    // bar also takes no input.
    for (const auto& [state, shown] : cases) {
        bar.setState(state);
        EXPECT_EQ(bar.shown(), shown) << toString(state);
        pressed.clear();
        press(85, 178);
        EXPECT_EQ(pressed.size(), shown ? 1u : 0u) << toString(state);
    }
}

}  // namespace
}  // namespace game
