/*
 * Drives the heroine through her states, animations and position without a window, and reads the
 * outcome from her animator and its sprite. A test fills the in-memory assets, then load or start
 * builds the app on them, creates her and runs her init to its end. Time passes only through
 * update calls, where one unit is a 60 Hz tick, so at six frames a second a frame lasts ten ticks.
 * Several tests run both with her tag file and without it, because the two tables give "down"
 * different lengths.
 */
#include "game/character.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/picture.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

class CharacterTest : public ::testing::Test {
protected:
    // Without the tag file she has to play from her built-in table.
    void load(bool withTagFile = true) {
        testing::addHeroine(content, withTagFile);
        start();
    }

    // Starts her on the content added so far.
    void start() {
        app = std::make_unique<testing::HeadlessApp>(content.table());
        heroine = std::make_unique<Character>(app->app);
        const auto outcome = testing::TaskOutcome::launch(app->game.executor(), heroine->init());
        // The outcome is read only after settling, which gives the launched init the chance to
        // run. A failed ASSERT leaves just this function; the calling test goes on.
        app->settle();
        ASSERT_TRUE(outcome->done);
        ASSERT_FALSE(outcome->failed());
    }

    const SpriteAnimator& sprites() const { return heroine->animator(); }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    // Declared after the app so that she is destroyed before the app she was built on.
    std::unique_ptr<Character> heroine;
};

TEST_F(CharacterTest, SheStandsIdlingAtHomeOnTopOfTheStage) {
    load();
    ASSERT_NE(sprites().sprite(), nullptr);
    EXPECT_EQ(sprites().sprite()->x(), 120);
    EXPECT_EQ(sprites().sprite()->y(), 90);
    // Frame indexes count from 0, so "idle", the fifth to eighth frame of the strip, begins at 4.
    EXPECT_EQ(sprites().frames().size(), 41u);
    EXPECT_EQ(sprites().animationName(), "idle");
    EXPECT_EQ(sprites().frameIndex(), 4);
    EXPECT_TRUE(sprites().isVisible());
    EXPECT_EQ(app->stage.children().back().get(), sprites().sprite());
}

// No content is added, so her strip cannot be found. The steps of start are repeated here because
// start itself asserts success.
TEST_F(CharacterTest, AMissingHeroineStripFailsHerStart) {
    app = std::make_unique<testing::HeadlessApp>(content.table());
    heroine = std::make_unique<Character>(app->app);
    const auto outcome = testing::TaskOutcome::launch(app->game.executor(), heroine->init());
    app->settle();
    EXPECT_TRUE(outcome->failed());
}

TEST_F(CharacterTest, EachStateShowsHidesOrAnimatesHer) {
    // "attack" is the animation set just before the state changes, so a row that expects it says
    // that the state leaves her animation alone.
    const struct {
        GameState state;
        bool visible;
        const char* animation;
    } cases[] = {
        {GameState::ACTIVE, true, "walking_ahead"}, {GameState::IDLE, true, "idle"},
        {GameState::SHOP_SCENE, true, "idle"},      {GameState::IDLE_SCENE, false, "attack"},
        {GameState::ROOM_SCENE, false, "attack"},   {GameState::DIALOGUE_SCENE, true, "attack"},
        {GameState::BATTLE_SCENE, true, "attack"},
    };
    load();
    for (const auto& c : cases) {
        // Start each case from another state, showing the battle's tag.
        heroine->setState(c.state == GameState::ACTIVE ? GameState::IDLE : GameState::ACTIVE);
        heroine->setAnimation("attack", true);
        heroine->setState(c.state);
        EXPECT_EQ(sprites().isVisible(), c.visible) << toString(c.state);
        EXPECT_EQ(sprites().animationName(), c.animation) << toString(c.state);
    }
}

TEST_F(CharacterTest, TheSameStateTwiceDoesNotRestartHerWalk) {
    load();
    heroine->setState(GameState::ACTIVE);
    for (int i = 0; i < 12; ++i) {
        heroine->update(1);
    }
    // Twelve ticks are one frame of ten and two more, so she is on the second frame. A restarted
    // walk would show 0 again below.
    ASSERT_EQ(sprites().frameIndex(), 1);
    heroine->setState(GameState::ACTIVE);
    EXPECT_EQ(sprites().frameIndex(), 1);
}

// Mirroring shows as a horizontal scale of -1. Neither a state change nor hiding her may undo it
// or move her; only resetPosition brings her home.
TEST_F(CharacterTest, StatesLeaveHerPositionAndMirroringAlone) {
    load();
    heroine->setPosition(40, 70);
    heroine->setFlip(true);
    for (GameState state : {GameState::ACTIVE, GameState::ROOM_SCENE, GameState::IDLE}) {
        heroine->setState(state);
    }
    EXPECT_EQ(sprites().sprite()->x(), 40);
    EXPECT_EQ(sprites().sprite()->scaleX(), -1);
    heroine->setFlip(false);
    heroine->resetPosition();
    EXPECT_EQ(sprites().sprite()->scaleX(), 1);
    EXPECT_EQ(sprites().sprite()->x(), 120);
    EXPECT_EQ(sprites().sprite()->y(), 90);
}

TEST_F(CharacterTest, HerFallLastsThirteenFramesOrEightWithoutTheTagFile) {
    for (bool withTagFile : {true, false}) {
        // Emptied first, or the tag file of the first round would still be there in the second.
        content = testing::MemoryAssets();
        load(withTagFile);
        int ended = 0;
        int ticks = 0;
        heroine->setAnimation("down", false, [&] { ++ended; });
        // The tick limit ends the loop if the callback never comes, and the tick count then fails
        // the check below.
        while (ended == 0 && ticks < 10000) {
            heroine->update(1);
            ++ticks;
        }
        const int frames = withTagFile ? 13 : 8;
        // Ten 60 Hz ticks a frame, give or take one tick.
        EXPECT_NEAR(ticks, frames * 10, 1) << withTagFile;
        // The last frame stays up after the end: 28 + 13 - 1 = 40 with the file, 28 + 8 - 1 = 35
        // without.
        EXPECT_EQ(sprites().frameIndex(), withTagFile ? 40 : 35);
    }
}

TEST_F(CharacterTest, WithoutADownTagHerFallPlaysTheBuiltInOneAndEnds) {
    // 7872 pixels are 41 frames of 192, so the strip does hold the frames that the built-in "down"
    // needs.
    content.addPicture("/assets/character/gal/main.png", 7872, 96);
    content.add("/assets/character/gal/main.json", R"({"fps": 6, "tags": [
        {"name": "walking_ahead", "from": 1, "to": 4}, {"name": "idle", "from": 5, "to": 8}]})");
    start();
    heroine->setState(GameState::ACTIVE);
    int ended = 0;
    heroine->setAnimation("down", false, [&] { ++ended; });
    EXPECT_EQ(sprites().frameIndex(), 28);
    // Eight frames of ten ticks are 80; one more allows for rounding.
    for (int tick = 0; tick < 81; ++tick) {
        heroine->update(1);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(sprites().frameIndex(), 35);
}

TEST_F(CharacterTest, AttackTimeAtHalfIsEightFramesWithEitherTable) {
    for (bool withTagFile : {true, false}) {
        content = testing::MemoryAssets();
        load(withTagFile);
        // Eight frames at six a second last 8 × 1000 / 6 = 1333.33 ms. A name that no table has
        // takes no time.
        EXPECT_NEAR(heroine->getAnimationTime("attack", 0.5), 1333.33, 0.01);
        EXPECT_EQ(heroine->getAnimationTime("fly", 0.5), 0);
    }
}

TEST_F(CharacterTest, BringToFrontPutsHerAboveLaterNodes) {
    load();
    app->stage.emplaceChild<engine::Container>();
    // Makes sure that the new node really covers her, so that bringToFront has something to do.
    ASSERT_NE(app->stage.children().back().get(), sprites().sprite());
    heroine->bringToFront();
    EXPECT_EQ(app->stage.children().back().get(), sprites().sprite());
}

}  // namespace
}  // namespace game
