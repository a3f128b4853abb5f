#include "game/layers/rain.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"

namespace game {
namespace {

// Draws that make no splash and leave every drop well inside the screen.
constexpr double QUIET_DRAW = 0.5;
// A frame delta of exactly 1/16 s, so that ages add up without rounding.
constexpr double SIXTEENTH = 3.75;

class RainTest : public ::testing::Test {
protected:
    explicit RainTest(double otherwise = QUIET_DRAW) : app(content.table()) {
        app.random.setOtherwise(otherwise);
    }

    void start() {
        rain = std::make_unique<Rain>(app.app);
        rain->init();
    }
    void frames(int count, double delta = SIXTEENTH) {
        for (int i = 0; i < count; ++i) {
            rain->update(delta);
        }
    }
    std::size_t shapes() const { return rain->layer().children().size(); }

    testing::MemoryAssets content;
    testing::HeadlessApp app;
    std::unique_ptr<Rain> rain;
};

TEST_F(RainTest, TwentyFiveDropsFillTheScreenFromTheirDraws) {
    // Length, speed, x, y for the first drop.
    app.random.queue({0, 0.5, 0.25, 0.75});
    start();
    ASSERT_EQ(rain->drops().size(), 25u);
    const Rain::Drop& first = rain->drops().front();
    EXPECT_EQ(first.length, 6);
    EXPECT_EQ(first.speed, 300);
    EXPECT_EQ(first.x, 60);
    EXPECT_EQ(first.y, 144);
    EXPECT_EQ(first.graphic->x(), 60);
    EXPECT_EQ(first.graphic->y(), 144);
    EXPECT_EQ(app.stage.children().size(), 1u);
    EXPECT_EQ(shapes(), 25u);
    EXPECT_TRUE(rain->splashEnabled());
    EXPECT_TRUE(rain->layer().visible());
}

TEST_F(RainTest, DropsAreNeverRecreatedWhateverTheState) {
    start();
    std::vector<const engine::Node*> made;
    for (const Rain::Drop& drop : rain->drops()) {
        made.push_back(drop.graphic);
    }
    const double y = rain->drops().front().y;
    for (const GameState state :
         {GameState::ACTIVE, GameState::ROOM_SCENE, GameState::IDLE_SCENE, GameState::IDLE}) {
        rain->setState(state);
        // Splashes come and go meanwhile.
        app.random.queue({0.1, QUIET_DRAW, QUIET_DRAW});
        frames(40);
    }
    // 10 s at 300 px/s: every drop has wrapped several times.
    EXPECT_NE(rain->drops().front().y, y);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(rain->drops()[i].graphic, made[i]);
        EXPECT_EQ(rain->layer().children()[i].get(), made[i]) << "drops stay below splashes";
    }
}

TEST_F(RainTest, ADropLeavingTheBottomRestartsAboveTheTopAtANewX) {
    // Length 8, speed 300, x 60, y 190: one sixteenth of a second takes it to 208.75.
    app.random.queue({0.5, 0.5, 0.25, 190.0 / 192});
    start();
    // The splash draw, then the drop's new x.
    app.random.queue({QUIET_DRAW, 0.75});
    frames(1);
    const Rain::Drop& drop = rain->drops().front();
    EXPECT_EQ(drop.y, -8) << "the overshoot is not carried over";
    EXPECT_EQ(drop.x, 180);
    EXPECT_EQ(drop.length, 8);
    EXPECT_EQ(drop.speed, 300);
    EXPECT_EQ(drop.graphic->y(), -8);
    EXPECT_EQ(drop.graphic->x(), 180);
}

TEST_F(RainTest, ShownAndSplashingAsEachStateSays) {
    start();
    struct Row {
        GameState state;
        bool shown;
        bool splashes;
    };
    const Row rows[] = {
        {GameState::IDLE, true, true},         {GameState::ACTIVE, true, true},
        {GameState::IDLE_SCENE, true, false},  {GameState::DIALOGUE_SCENE, true, true},
        {GameState::BATTLE_SCENE, true, true}, {GameState::ROOM_SCENE, false, false},
        {GameState::SHOP_SCENE, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(toString(row.state)));
        rain->setState(row.state);
        EXPECT_EQ(rain->layer().visible(), row.shown);
        EXPECT_EQ(rain->splashEnabled(), row.splashes);
        // A draw below the chance makes a splash where splashes are on.
        const std::size_t before = rain->splashes().size();
        app.random.queue({0.1499, QUIET_DRAW, QUIET_DRAW});
        frames(1);
        EXPECT_EQ(rain->splashes().size(), before + (row.splashes ? 1 : 0));
        frames(4);
        EXPECT_TRUE(rain->splashes().empty());
    }
}

TEST_F(RainTest, ASplashGrowsAndFadesForAFifthOfASecondThenGoes) {
    start();
    // x 120, y 80 + 46; aged by its first tick before it is drawn.
    app.random.queue({0.1, 0.5, 0.5});
    frames(1);
    ASSERT_EQ(rain->splashes().size(), 1u);
    const Rain::Splash& splash = rain->splashes().front();
    EXPECT_EQ(splash.x, 120);
    EXPECT_EQ(splash.y, 126);
    EXPECT_EQ(splash.age, 0.0625);
    EXPECT_EQ(rain->layer().children().back().get(), splash.graphic);
    // A ring of radius 3 × 0.3125 about its centre, 1 px wide.
    EXPECT_TRUE(splash.graphic->hitsOwn({120 + 0.9375, 126}));
    EXPECT_FALSE(splash.graphic->hitsOwn({120 + 2.5, 126}));
    frames(2);
    ASSERT_EQ(rain->splashes().size(), 1u);
    EXPECT_TRUE(splash.graphic->hitsOwn({120, 126 - 2.8125}));
    // 0.25 s: gone from the list and from the layer.
    frames(1);
    EXPECT_TRUE(rain->splashes().empty());
    EXPECT_EQ(shapes(), 25u);
}

TEST_F(RainTest, RingsAliveWhenSplashesStopFinishTheirLife) {
    start();
    app.random.queue({0.1, QUIET_DRAW, QUIET_DRAW});
    frames(1);
    rain->setState(GameState::IDLE_SCENE);
    app.random.setOtherwise(0.01);
    frames(2);
    EXPECT_EQ(rain->splashes().size(), 1u);
    EXPECT_EQ(rain->splashes().front().age, 0.1875);
    frames(1);
    EXPECT_TRUE(rain->splashes().empty());
    EXPECT_EQ(shapes(), 25u);
}

TEST_F(RainTest, DropsFallAndSplashesAgeWhileHidden) {
    start();
    app.random.queue({0.1, QUIET_DRAW, QUIET_DRAW});
    frames(1);
    rain->setState(GameState::ROOM_SCENE);
    const double y = rain->drops().front().y;
    frames(1);
    EXPECT_EQ(rain->drops().front().y, y + rain->drops().front().speed / 16);
    EXPECT_EQ(rain->splashes().front().age, 0.125);
}

}  // namespace
}  // namespace game
