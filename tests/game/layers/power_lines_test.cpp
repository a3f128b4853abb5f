#include "game/layers/power_lines.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"

namespace game {
namespace {

// A frame delta of exactly 1/16 s: timers add up without rounding, and a group rises 12.5 px.
constexpr double SIXTEENTH = 3.75;

class PowerLinesTest : public ::testing::Test {
protected:
    PowerLinesTest() : app(content.table()) {}

    // The first group comes after `firstSpawn` seconds of "ACTIVE" time.
    void start(double firstSpawn = 4) {
        app.random.queue({(firstSpawn - 4) / 6});
        lines = std::make_unique<PowerLines>(app.app);
        lines->init();
    }
    void frames(int count, double delta = SIXTEENTH) {
        for (int i = 0; i < count; ++i) {
            lines->update(delta);
        }
    }
    // Runs "ACTIVE" up to the first group, drawn from `draws` (offset, count, spacings).
    void spawnGroup(const std::vector<double>& draws) {
        lines->setState(GameState::ACTIVE);
        frames(63);
        ASSERT_TRUE(lines->lines().empty());
        for (const double draw : draws) {
            app.random.queue({draw});
        }
        frames(1);
        ASSERT_EQ(lines->lines().size(), 1u);
    }
    const engine::Container& group() const { return *lines->lines().front().container; }

    testing::MemoryAssets content;
    testing::HeadlessApp app;
    std::unique_ptr<PowerLines> lines;
};

TEST_F(PowerLinesTest, TheFirstGroupComesAfterItsDrawnTimeOfTypingNotOfWallTime) {
    start(7);
    EXPECT_EQ(lines->nextSpawnTime(), 7);
    EXPECT_EQ(app.stage.children().size(), 1u);
    // Idle time and scenes do not count.
    for (const GameState state :
         {GameState::IDLE, GameState::IDLE_SCENE, GameState::ROOM_SCENE, GameState::SHOP_SCENE}) {
        lines->setState(state);
        frames(200);
        EXPECT_EQ(lines->spawnTimer(), 0) << toString(state);
    }
    lines->setState(GameState::ACTIVE);
    frames(100);
    lines->setState(GameState::IDLE);
    frames(100);
    lines->setState(GameState::ACTIVE);
    frames(11);
    EXPECT_TRUE(lines->lines().empty());
    EXPECT_EQ(lines->spawnTimer(), 6.9375);
    // 7 s, then the timer restarts towards a new draw (4 + 0.5 × 6).
    app.random.queue({0.5, 0, 0.5, 0.5});
    frames(1);
    EXPECT_EQ(lines->lines().size(), 1u);
    EXPECT_EQ(lines->spawnTimer(), 0);
    EXPECT_EQ(lines->nextSpawnTime(), 7);
}

TEST_F(PowerLinesTest, AGroupHoldsOneToThreeSaggingCablesSpacedByTheirOwnDraw) {
    struct Case {
        double countDraw;
        int cables;
    };
    for (const Case c : {Case{0, 1}, Case{0.34, 2}, Case{0.99, 3}}) {
        SCOPED_TRACE(c.cables);
        start();
        // Offset −40, the count, then spacings 8 + 3 = 11 each: cables hang 0, 11 and 22 down.
        std::vector<double> draws = {0.25, c.countDraw};
        draws.resize(2 + c.cables, 0.5);
        spawnGroup(draws);
        ASSERT_EQ(group().children().size(), static_cast<std::size_t>(c.cables));
        EXPECT_EQ(group().x(), -40);
        EXPECT_EQ(group().y(), 242 - 12.5);
        ASSERT_TRUE(group().blur());
        EXPECT_EQ(group().blur()->strength, 3);
        EXPECT_EQ(group().blur()->quality, 2);
        for (int i = 0; i < c.cables; ++i) {
            const auto& cable = *group().children()[i];
            const double hang = 11.0 * i;
            // The ends, and the lowest point 22.5 px down in the middle.
            EXPECT_TRUE(cable.hitsOwn({-99, hang}));
            EXPECT_TRUE(cable.hitsOwn({339, hang}));
            EXPECT_TRUE(cable.hitsOwn({120, hang + 22.5}));
            EXPECT_FALSE(cable.hitsOwn({120, hang + 22.5 + 3}));
            EXPECT_FALSE(cable.hitsOwn({120, hang + 22.5 - 3}));
        }
        app.stage.destroyChildren();
    }
}

TEST_F(PowerLinesTest, AGroupRisesUntilAboveMinusOneHundredThenGoes) {
    start();
    spawnGroup({0.5, 0, 0.5});
    // 242 − 12.5 × 27 = −95.5 is kept; one more frame passes −100.
    frames(26);
    ASSERT_EQ(lines->lines().size(), 1u);
    EXPECT_EQ(lines->lines().front().y, -95.5);
    EXPECT_EQ(group().y(), -95.5);
    frames(1);
    EXPECT_TRUE(lines->lines().empty());
    EXPECT_TRUE(lines->layer().children().empty());
}

TEST_F(PowerLinesTest, GroupsFreezeOutsideTypingAndHideInScenes) {
    start();
    spawnGroup({0.5, 0, 0.5});
    struct Row {
        GameState state;
        bool shown;
    };
    const Row rows[] = {
        {GameState::IDLE, true},
        {GameState::IDLE_SCENE, false},
        {GameState::DIALOGUE_SCENE, false},
        {GameState::BATTLE_SCENE, false},
        {GameState::ROOM_SCENE, false},
        {GameState::SHOP_SCENE, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(toString(row.state)));
        lines->setState(row.state);
        const double y = lines->lines().front().y;
        frames(50);
        EXPECT_EQ(lines->layer().visible(), row.shown);
        ASSERT_EQ(lines->lines().size(), 1u) << "kept while frozen";
        EXPECT_EQ(lines->lines().front().y, y);
        // Typing again continues from the same place.
        lines->setState(GameState::ACTIVE);
        EXPECT_TRUE(lines->layer().visible());
        frames(1);
        EXPECT_EQ(lines->lines().front().y, y - 12.5);
    }
}

TEST_F(PowerLinesTest, ACableDarkensTheStreetSoftly) {
    // A white street under the layer.
    app.stage.emplaceChild<engine::Shape>()->rect(0, 0, 240, 192).fill(0xFFFFFF);
    start();
    // No offset, one cable; after 6 more frames the group sits at y = 242 − 87.5 = 154.5.
    spawnGroup({0.5, 0, 0.5});
    frames(6);
    app.runtime.render();
    const auto grey = [&](int x, int y) {
        return static_cast<int>(app.runtime.renderer().pixel(x, y) & 0xFF);
    };
    // The curve's lowest point, 22.5 px below its ends.
    const int low = grey(120, 177);
    EXPECT_LT(low, 200);
    EXPECT_GT(low, 102) << "a sharp cable would be 40 % white";
    // Soft edges a few pixels off the line, untouched street farther away.
    EXPECT_GT(grey(120, 181), low);
    EXPECT_LT(grey(120, 181), 255);
    EXPECT_EQ(grey(120, 140), 255);
}

}  // namespace
}  // namespace game
