/*
 * Checks a street background made of two tiles kept 507 px apart that scroll upwards and wrap,
 * together with an idle picture and two battle backdrops. The fixture fills in test pictures, runs
 * `init` to its end, then drives the layer through `setState` and direct `update` calls. Outcomes
 * are read from node positions and visibility as well as from rendered pixels. The init test at
 * the end builds its own app so that it can leave a picture out.
 */
#include "game/layers/background.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/picture.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

// Gives −315: the tile is 507 px high and the screen 192, so the tile's rows 0 to 314 start above
// the screen.
constexpr double FIRST_TILE_Y = 192 - 507;

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::addBackgrounds(content);
        app = std::make_unique<testing::HeadlessApp>(content.table());
        background = std::make_unique<Background>(app->app);
        // The loads behind `init` need the executor to run, so the outcome may be read only after
        // `settle`.
        const auto ready = testing::TaskOutcome::launch(app->game.executor(), background->init());
        app->settle();
        // A fatal failure in `SetUp` makes GoogleTest skip the test body, so no test runs on a
        // half-loaded background.
        ASSERT_TRUE(ready->done && !ready->failed());
    }

    // Frame deltas given straight to `update`, as the controller's tick does.
    void frames(int count, double delta = 1) {
        for (int i = 0; i < count; ++i) {
            background->update(delta);
        }
    }
    double tileY(int index) const { return background->tile(index).y(); }
    // The rendered colour of a screen pixel.
    std::uint32_t rgb(int x, int y) {
        app->runtime.render();
        // The mask drops the top byte and leaves red, green and blue, to compare with plain 24-bit
        // colours.
        return app->runtime.renderer().pixel(x, y) & 0xFFFFFF;
    }
    // The street tile's row drawn at a screen pixel (see addBackgrounds).
    int streetRow(int x, int y) {
        // Street pixels carry 0x40 in red and their row in the lower 16 bits: row 315 is 0x40013B.
        // One byte could not count all 507 rows.
        const std::uint32_t colour = rgb(x, y);
        EXPECT_EQ(colour >> 16, 0x40u) << "not the street at " << x << "," << y;
        return static_cast<int>(colour & 0xFFFF);
    }

    // Members are destroyed in reverse order: the background goes before the app it was built on,
    // and the content behind the asset table goes last.
    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<Background> background;
};

TEST_F(BackgroundTest, StartsAsInIdleWithTheFirstTileFillingTheScreen) {
    ASSERT_EQ(app->stage.children().size(), 1u);
    EXPECT_EQ(tileY(0), FIRST_TILE_Y);
    EXPECT_EQ(tileY(1), 192);
    EXPECT_TRUE(background->tile(0).visible() && background->tile(1).visible());
    EXPECT_FALSE(background->idlePicture().visible());
    EXPECT_FALSE(background->battlePicture().visible());
    // The tile's bottom row sits on the screen's bottom row.
    EXPECT_EQ(streetRow(10, 0), 315);
    EXPECT_EQ(streetRow(10, 191), 506);
    // No state has been set yet, so these frames must not move anything.
    frames(60);
    EXPECT_EQ(tileY(0), FIRST_TILE_Y);
}

// What one state must show; `tiles` applies to both tiles at once, and `scrolls` tells whether
// `update` moves them.
struct StateRow {
    GameState state;
    bool tiles;
    bool idle;
    bool battle;
    bool scrolls;
};

TEST_F(BackgroundTest, ShowsAndScrollsAsEachStateSays) {
    const StateRow rows[] = {
        {GameState::IDLE, true, false, false, false},
        {GameState::ACTIVE, true, false, false, true},
        {GameState::IDLE_SCENE, false, true, false, false},
        {GameState::DIALOGUE_SCENE, false, false, true, false},
        {GameState::BATTLE_SCENE, false, false, true, false},
        {GameState::ROOM_SCENE, false, false, false, false},
        {GameState::SHOP_SCENE, true, false, false, false},
    };
    // From every other state into each, so that nothing is left over from the one before.
    for (const StateRow& from : rows) {
        for (const StateRow& row : rows) {
            SCOPED_TRACE(std::string(toString(from.state)) + " -> " +
                         std::string(toString(row.state)));
            background->setState(from.state);
            background->setState(row.state);
            EXPECT_EQ(background->tile(0).visible(), row.tiles);
            EXPECT_EQ(background->tile(1).visible(), row.tiles);
            EXPECT_EQ(background->idlePicture().visible(), row.idle);
            EXPECT_EQ(background->battlePicture().visible(), row.battle);
            // Tile 1 is measured because it cannot wrap here: ACTIVE is the target seven times,
            // which takes it only from 192 to 122.
            const double before = tileY(1);
            frames(10);
            EXPECT_EQ(before - tileY(1), row.scrolls ? 10 : 0);
        }
    }
}

TEST_F(BackgroundTest, ScrollsOnePixelPerFrameAndResumesWhereItStopped) {
    background->setState(GameState::ACTIVE);
    frames(30);
    EXPECT_EQ(tileY(0), FIRST_TILE_Y - 30);
    EXPECT_EQ(streetRow(10, 0), 345);
    background->setState(GameState::IDLE);
    frames(100);
    background->setState(GameState::ACTIVE);
    // Positions are not rounded.
    frames(1, 0.5);
    // −315 − 30 − 0.5 = −345.5, so the 100 idle frames added nothing.
    EXPECT_EQ(tileY(0), FIRST_TILE_Y - 30.5);
}

TEST_F(BackgroundTest, ATileWrapsBelowTheOtherAfterTheScreenHeight) {
    background->setState(GameState::ACTIVE);
    // −315 − 191 = −506 leaves one row of the tile on screen. The next pixel brings it to −507,
    // wholly out of view, and it moves down by two tile heights to 507, right below the other tile
    // at 0.
    frames(191);
    EXPECT_EQ(tileY(0), -506);
    frames(1);
    EXPECT_EQ(tileY(0), 507);
    EXPECT_EQ(tileY(1), 0);
    EXPECT_EQ(streetRow(10, 0), 0);
}

TEST_F(BackgroundTest, TheWrapKeepsTheOvershootSoTheSeamNeverOpens) {
    background->setState(GameState::ACTIVE);
    // Uneven frames up to the cap, over several wraps of both tiles.
    const double deltas[] = {6, 0.7, 5.3, 1, 2.9};
    // The five deltas add up to 15.9, so 200 rounds of them scroll 3180 px.
    for (int i = 0; i < 1000; ++i) {
        background->update(deltas[i % 5]);
        const double top = std::min(tileY(0), tileY(1));
        // A tolerance is needed because sums of steps such as 0.7 are not exact in binary.
        ASSERT_NEAR(std::abs(tileY(0) - tileY(1)), 507, 1e-6) << "after frame " << i;
        // With the tiles 507 px apart, an upper tile at or above 0 but not yet past −507 leaves no
        // gap on the screen.
        ASSERT_LE(top, 0);
        ASSERT_GT(top, -507);
    }
    // 3180 px in all: the street shows the row it would without any wrap.
    EXPECT_NEAR(std::fmod(315 + 3180.0, 507), std::fmod(-std::min(tileY(0), tileY(1)), 507), 1e-6);
}

TEST_F(BackgroundTest, EveryDialoguePicksABackdropAndTheBattleKeepsIt) {
    struct Case {
        double draw;
        int backdrop;
    };
    // 0.49 and 0.5 sit on either side of the threshold: lower draws pick backdrop 0, the others
    // backdrop 1.
    for (const Case c : {Case{0.7, 1}, Case{0.2, 0}, Case{0.5, 1}, Case{0.49, 0}}) {
        SCOPED_TRACE(c.draw);
        background->setState(GameState::ACTIVE);
        // Queued before the state change, since entering the dialogue takes the draw.
        app->random.queue({c.draw});
        background->setState(GameState::DIALOGUE_SCENE);
        EXPECT_EQ(background->battleBackdrop(), c.backdrop);
        EXPECT_EQ(rgb(100, 100), testing::BATTLE_PICTURE_COLORS[c.backdrop]);
        // No new pick for the fight itself.
        const std::size_t draws = app->random.drawsTaken();
        background->setState(GameState::BATTLE_SCENE);
        // The backdrop alone would not prove this, as a second pick could land on the same
        // picture.
        EXPECT_EQ(app->random.drawsTaken(), draws);
        EXPECT_EQ(background->battleBackdrop(), c.backdrop);
        EXPECT_EQ(rgb(100, 191), testing::BATTLE_PICTURE_COLORS[c.backdrop]);
    }
}

TEST_F(BackgroundTest, TheIdleViewCoversTheScreen) {
    background->setState(GameState::IDLE_SCENE);
    // The first and last pixels of the 240 × 192 screen, and its centre.
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 191}, {120, 96}}) {
        EXPECT_EQ(rgb(x, y), testing::IDLE_PICTURE_COLOR) << x << "," << y;
    }
}

// Does without the fixture, whose `SetUp` demands that `init` succeeds.
TEST(BackgroundInitTest, AMissingPictureFailsTheInitAndAddsNothing) {
    for (const std::string missing :
         {"main_stage.png", "idle.png", "battle_stage1.png", "battle_stage2.png"}) {
        SCOPED_TRACE(missing);
        testing::MemoryAssets content;
        for (const std::string name :
             {"main_stage.png", "idle.png", "battle_stage1.png", "battle_stage2.png"}) {
            if (name != missing) {
                content.addPicture("/assets/background/" + name, 240, 193);
            }
        }
        testing::HeadlessApp app(content.table());
        Background background(app.app);
        const auto ready = testing::TaskOutcome::launch(app.game.executor(), background.init());
        app.settle();
        EXPECT_TRUE(ready->done && ready->failed());
        // Must hold whichever picture is missing, so nothing may join the stage before all four
        // have loaded.
        EXPECT_TRUE(app.stage.children().empty());
    }
}

}  // namespace
}  // namespace game
