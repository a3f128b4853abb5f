/*
 * Checks an enemy's life from loading by kind to its removal from the stage, on in-memory assets
 * and without a window. Each test adds the strips it needs, calls start to build the app on them,
 * and passes its own Enemy to load, which runs init to its end. What the enemy shows is read from
 * its animator.
 */
#include "game/enemy.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/picture.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

class EnemyTest : public ::testing::Test {
protected:
    // Hands back the outcome instead of requiring success, since a missing strip is an expected
    // failure in one test.
    std::shared_ptr<testing::TaskOutcome> load(Enemy& enemy, int kind) {
        auto outcome = testing::TaskOutcome::launch(app->game.executor(), enemy.init(kind));
        app->settle();
        EXPECT_TRUE(outcome->done);
        return outcome;
    }

    void start() { app = std::make_unique<testing::HeadlessApp>(content.table()); }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
};

TEST_F(EnemyTest, EachKindLoadsFromItsOwnFolder) {
    EXPECT_EQ(Enemy::assetPath(3, "main.png"), "./assets/character/enemy3/main.png");
    // The two strips differ in length, so the frame count tells which folder each enemy was loaded
    // from.
    testing::addEnemy(content, 2, 23);
    testing::addEnemy(content, 4, 24);
    start();
    Enemy second(app->app);
    Enemy fourth(app->app);
    ASSERT_FALSE(load(second, 2)->failed());
    ASSERT_FALSE(load(fourth, 4)->failed());
    EXPECT_EQ(second.animator().frames().size(), 23u);
    EXPECT_EQ(fourth.animator().frames().size(), 24u);
}

TEST_F(EnemyTest, ItWaitsHiddenAtTheOriginUntilShown) {
    testing::addEnemy(content, 1);
    start();
    Enemy enemy(app->app);
    ASSERT_FALSE(load(enemy, 1)->failed());
    const SpriteAnimator& sprites = enemy.animator();
    EXPECT_FALSE(sprites.isVisible());
    EXPECT_EQ(enemy.getX(), 0);
    EXPECT_EQ(sprites.sprite()->y(), 0);
    EXPECT_EQ(sprites.animationName(), "idle");
    // Hidden, it does not animate.
    enemy.update(60);
    // Sixty ticks in one step would have moved a visible enemy on: below, eleven ticks are enough
    // for the next frame.
    EXPECT_EQ(sprites.frameIndex(), 0);
    enemy.show();
    enemy.setPosition(60, 90);
    enemy.setFlip(true);
    for (int i = 0; i < 11; ++i) {
        enemy.update(1);
    }
    EXPECT_EQ(sprites.frameIndex(), 1);
    EXPECT_EQ(enemy.getX(), 60);
    EXPECT_EQ(sprites.sprite()->scaleX(), -1);
    enemy.hide();
    EXPECT_FALSE(sprites.isVisible());
}

TEST_F(EnemyTest, WithoutItsStripTheEnemyFailsAndDoesNothingAfterwards) {
    start();
    Enemy enemy(app->app);
    // Updating must be harmless before init as well as after a failed one, and show must not need
    // a sprite.
    enemy.update(10);
    EXPECT_TRUE(load(enemy, 5)->failed());
    enemy.update(10);
    enemy.show();
    EXPECT_EQ(enemy.animator().sprite(), nullptr);
    EXPECT_TRUE(app->stage.children().empty());
}

TEST_F(EnemyTest, WithoutItsTagFileTheBuiltInTableHolds) {
    // The strip is 22 frames of 192 pixels and comes without a tag file, so the first "down"
    // frame, 15, can only be the built-in one.
    content.addPicture("/assets/character/enemy5/main.png", 22 * 192, 96);
    start();
    Enemy enemy(app->app);
    ASSERT_FALSE(load(enemy, 5)->failed());
    enemy.setAnimation("down", false);
    EXPECT_EQ(enemy.animator().frameIndex(), 15);
}

TEST_F(EnemyTest, ASecondEncounterWithTheSameKindReusesTheDecodedStrip) {
    testing::addEnemy(content, 3);
    start();
    auto first = std::make_unique<Enemy>(app->app);
    ASSERT_FALSE(load(*first, 3)->failed());
    // Taken before destroy, which empties the frames and takes the sprite off the stage. The
    // second enemy must get this very image, not an equal copy.
    const auto image = first->animator().sprite()->image();
    first->destroy();
    EXPECT_TRUE(app->stage.children().empty());
    EXPECT_TRUE(first->animator().frames().empty());
    Enemy second(app->app);
    ASSERT_FALSE(load(second, 3)->failed());
    EXPECT_EQ(second.animator().sprite()->image(), image);
}

}  // namespace
}  // namespace game
