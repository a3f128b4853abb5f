/*
 * Checks the window's close button by probing rendered pixels and by pressing on and around it.
 * The fixture initialises the frame on a headless stage, where a scripted host records the close
 * requests that presses send. A second frame over a host with no close answer covers the failure
 * path.
 */
#include "game/ui/ui_frame.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/fake_host.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

class UIFrameTest : public ::testing::Test, protected testing::UITestStage {
protected:
    void SetUp() override {
        host.on(game::ops::WINDOW_CLOSE, [](const nlohmann::json&) { return nlohmann::json(); });
        frame.init();
    }

    std::size_t closes() const { return host.callsTo(game::ops::WINDOW_CLOSE).size(); }

    // Order matters: the host needs the executor of `app` from the base, and the frame takes the
    // host, so it is declared after it.
    FakeHost host{app.game.executor()};
    UIFrame frame{app.app, host};
};

TEST_F(UIFrameTest, CloseButtonIsAnOutlinedPlateWithARedCross) {
    render();
    // The plate spans x 218 to 234 and y 6 to 22; its outline is red at 0.8 over the plate.
    auto outline = [&](int x, int y) {
        const auto p = rgb(x, y);
        return p.r > 200 && p.g < 40 && p.b < 40;
    };
    const struct {
        int x;
        int y;
        bool outlined;
    } edges[] = {
        {218, 14, true},  {233, 14, true},  {226, 6, true},  {226, 21, true},
        {219, 14, false}, {232, 14, false}, {226, 7, false}, {226, 20, false},
    };
    for (const auto& [x, y, outlined] : edges) {
        EXPECT_EQ(outline(x, y), outlined) << "at (" << x << ", " << y << ")";
    }
    for (const auto& [x, y] : {std::pair{217, 14}, {234, 14}, {226, 5}, {226, 22}}) {
        EXPECT_TRUE(bare(x, y)) << "at (" << x << ", " << y << ")";
    }
    // The cross's two strokes and the dark plate between its arms.
    for (const auto& [x, y] : {std::pair{223, 11}, {228, 16}, {228, 11}, {223, 16}}) {
        EXPECT_TRUE(red(x, y)) << "at (" << x << ", " << y << ")";
    }
    EXPECT_LT(rgb(226, 9).g, 100);
    EXPECT_FALSE(red(226, 9));
}

TEST_F(UIFrameTest, AnyPressOnTheButtonAsksTheHostToCloseAtOnce) {
    const struct {
        double x;
        double y;
        unsigned buttons;
        // A running total, so the cases depend on their order: two hits bring it to 2, and the
        // presses at x 216 and y 24, outside the plate, leave it there.
        std::size_t closes;
    } cases[] = {
        {226, 14, engine::PointerEvent::PRIMARY, 1},
        {219, 7, engine::PointerEvent::SECONDARY, 2},
        {216, 14, engine::PointerEvent::PRIMARY, 2},
        {226, 24, engine::PointerEvent::PRIMARY, 2},
    };
    for (const auto& [x, y, buttons, expected] : cases) {
        press(x, y, buttons);
        EXPECT_EQ(closes(), expected) << "at (" << x << ", " << y << ")";
    }
    EXPECT_TRUE(host.logLines().empty());
}

TEST_F(UIFrameTest, ARefusedCloseIsLoggedAndTheGameGoesOn) {
    // No answer to the close operation is registered on this host, which is what makes the close
    // fail.
    FakeHost refusing(app.game.executor());
    UIFrame other(app.app, refusing);
    other.init();
    // Both frames have a button here; the press must reach `other`, initialised later, for
    // `refusing` to log anything.
    press(226, 14);
    ASSERT_EQ(refusing.logLines().size(), 1u);
    EXPECT_NE(refusing.logLines()[0].find("could not be closed"), std::string::npos);
}

}  // namespace
}  // namespace game
