#include "game/layers/bokeh_lights.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"

namespace game {
namespace {

// A frame delta of exactly 1/64 s, so that ages and the timer add up without rounding: a
// light lives 320 frames and the spawn interval is passed on the 77th.
constexpr double FRAME = 60.0 / 64;
constexpr double SECONDS = 1.0 / 64;

class BokehLightsTest : public ::testing::Test {
protected:
    BokehLightsTest() : app(content.table()) {
        lights = std::make_unique<BokehLights>(app.app);
        lights->init();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            lights->update(FRAME);
        }
    }
    std::size_t alive() const { return lights->lights().size(); }

    testing::MemoryAssets content;
    testing::HeadlessApp app;
    std::unique_ptr<BokehLights> lights;
};

TEST_F(BokehLightsTest, TheWholeLayerIsBlurredAsOne) {
    EXPECT_EQ(app.stage.children().size(), 1u);
    ASSERT_TRUE(lights->layer().blur());
    EXPECT_EQ(lights->layer().blur()->strength, 15);
    EXPECT_EQ(lights->layer().blur()->quality, 3);
}

TEST_F(BokehLightsTest, LightsLiveOnlyInTheIdleView) {
    for (const GameState state :
         {GameState::IDLE, GameState::ACTIVE, GameState::DIALOGUE_SCENE, GameState::BATTLE_SCENE,
          GameState::ROOM_SCENE, GameState::SHOP_SCENE}) {
        lights->setState(state);
        frames(640);
        EXPECT_EQ(alive(), 0u) << toString(state);
        EXPECT_EQ(lights->spawnTimer(), 0) << toString(state);
    }
    lights->setState(GameState::IDLE_SCENE);
    frames(76);
    EXPECT_EQ(alive(), 0u);
    frames(1);
    EXPECT_EQ(alive(), 1u);
    EXPECT_EQ(lights->spawnTimer(), 0) << "reset to 0, not reduced by the interval";
}

TEST_F(BokehLightsTest, ALightIsDrawnFromItsDrawsAndFadesInHoldsAndFadesOut) {
    lights->setState(GameState::IDLE_SCENE);
    frames(76);
    // Radius 16.5, the third colour, x 60, y 96.
    app.random.queue({0.5, 0.5, 0.25, 0.5});
    frames(1);
    ASSERT_EQ(alive(), 1u);
    const BokehLights::Light& light = lights->lights().front();
    EXPECT_EQ(light.size, 16.5);
    EXPECT_EQ(light.color, 0xAAFF00u);
    EXPECT_EQ(light.x, 60);
    EXPECT_EQ(light.y, 96);
    EXPECT_EQ(light.totalLife, 5);
    EXPECT_EQ(light.age, SECONDS) << "aged in the tick that made it";
    EXPECT_TRUE(light.graphic->hitsOwn({60 + 16, 96}));
    EXPECT_FALSE(light.graphic->hitsOwn({60 + 17, 96}));
    const engine::Node* first = light.graphic;
    // Its age after 319 more frames is 5 s: removed in that tick.
    frames(318);
    ASSERT_EQ(lights->lights().front().age, 319 * SECONDS);
    EXPECT_EQ(lights->layer().children().front().get(), first);
    frames(1);
    EXPECT_NE(lights->layer().children().front().get(), first);
    EXPECT_EQ(lights->layer().children().size(), alive());
}

TEST(BokehAlphaTest, FadesInOverOneAndAHalfSecondsHoldsTwoAndFadesOut) {
    struct Case {
        double age;
        double alpha;
    };
    for (const Case c : {Case{0, 0},
                         {0.75, 0.3},
                         {1.5, 0.6},
                         {3.49, 0.6},
                         {3.5, 0.6},
                         {4.25, 0.3},
                         {4.999, 0.0004},
                         {5, 0},
                         {7, 0}}) {
        EXPECT_NEAR(BokehLights::alphaAt(c.age), c.alpha, 1e-9) << c.age;
    }
}

TEST_F(BokehLightsTest, NeverMoreThanFourAndAFreedSlotFillsOnTheNextTick) {
    lights->setState(GameState::IDLE_SCENE);
    // Lights come on frames 77, 154, 231 and 308; the fifth would be due on frame 385.
    std::size_t most = 0;
    for (int frame = 1; frame <= 395; ++frame) {
        frames(1);
        most = std::max(most, alive());
    }
    EXPECT_EQ(most, 4u);
    EXPECT_EQ(alive(), 4u);
    // The timer keeps growing while every slot is taken.
    EXPECT_EQ(lights->spawnTimer(), 87 * SECONDS);
    // The first light (frame 77) reaches 5 s on frame 396 and goes; frame 397 fills its slot.
    frames(1);
    EXPECT_EQ(alive(), 3u);
    frames(1);
    EXPECT_EQ(alive(), 4u);
    EXPECT_EQ(lights->lights().back().age, SECONDS);
    EXPECT_EQ(lights->spawnTimer(), 0);
}

TEST_F(BokehLightsTest, LeavingTheIdleViewRemovesEveryLightAtOnceButKeepsTheTimer) {
    for (const GameState state :
         {GameState::IDLE, GameState::ACTIVE, GameState::DIALOGUE_SCENE, GameState::BATTLE_SCENE,
          GameState::ROOM_SCENE, GameState::SHOP_SCENE}) {
        SCOPED_TRACE(std::string(toString(state)));
        lights->setState(GameState::IDLE_SCENE);
        // Two lights, the first at full brightness; then 1 s towards the next.
        frames(77 * 2 + 64);
        ASSERT_EQ(alive(), 2u);
        ASSERT_EQ(BokehLights::alphaAt(lights->lights().front().age), 0.6);
        lights->setState(state);
        EXPECT_EQ(alive(), 0u);
        EXPECT_TRUE(lights->layer().children().empty());
        EXPECT_EQ(lights->spawnTimer(), 64 * SECONDS);
        // Back in the idle view the kept second brings the next light 0.2 s sooner.
        lights->setState(GameState::IDLE_SCENE);
        frames(12);
        EXPECT_EQ(alive(), 0u);
        frames(1);
        EXPECT_EQ(alive(), 1u);
        lights->setState(state);
        frames(64);
    }
}

TEST_F(BokehLightsTest, APeakLightIsASoftDiscOverTheScreen) {
    lights->setState(GameState::IDLE_SCENE);
    frames(76);
    // Radius 20 in red, centred at (120, 96); 2 s later it is at its peak.
    app.random.queue({12.0 / 17, 0, 0.5, 0.5});
    frames(1 + 128);
    app.runtime.render();
    const auto red = [&](int x, int y) {
        return static_cast<int>((app.runtime.renderer().pixel(x, y) >> 16) & 0xFF);
    };
    // Sharp, the centre would be 0.6 × 255 and 25 px out would be black.
    EXPECT_GT(red(120, 96), 100);
    EXPECT_LT(red(120, 96), 153);
    EXPECT_GT(red(145, 96), 0);
    EXPECT_LT(red(145, 96), red(120, 96));
    EXPECT_EQ(red(185, 96), 0);
    EXPECT_EQ(app.runtime.renderer().pixel(120, 96) & 0xFFFF, 0u) << "red only";
}

}  // namespace
}  // namespace game
