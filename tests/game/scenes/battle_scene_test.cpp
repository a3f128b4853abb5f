/*
 * Plays whole battles in a headless app, with the ticks driven by hand and the outcome draw queued
 * in advance. A test sets up an encounter, starts it, ticks until a phase or result is reached,
 * and then resets or cancels before setting up the next one. The checks read the scene from
 * outside: sprites, stage children, pending timers, recorded sound events and the results passed
 * to the callback. Several tests run a table of cases on one scene, so they also show that nothing
 * carries over from one fight to the next.
 */
#include "game/scenes/battle_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/recording_audio_engine.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "game/character.hpp"
#include "game/enemy.hpp"
#include "game/layers/sound_manager.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using Phase = BattlePhases::Phase;

constexpr double FRAME_MS = 1000.0 / 60;
constexpr const char* SWORD = "./assets/sound/swing_sword.mp3";
// The test heroine's "attack" has 16 frames at 6 a second: the sword sounds after 8 of them.
constexpr double SWORD_DELAY_MS = 8 * 1000.0 / 6;

class BattleSceneTest : public ::testing::Test {
protected:
    BattleSceneTest() {
        testing::addHeroine(content);
        testing::addEnemy(content, 1);
        // The asset is stored under a path without the leading dot, while the recorded play events
        // carry the "./assets" form held in SWORD.
        content.add("/assets/sound/swing_sword.mp3", "mp3");
        app = std::make_unique<testing::HeadlessApp>(content.table());
        audio = std::make_unique<engine::RecordingAudioEngine>(app->assets, app->game.executor());
        sounds = std::make_unique<SoundManager>(*audio);
        heroine = std::make_unique<Character>(app->app);
        testing::TaskOutcome::launch(app->game.executor(), heroine->init());
        // Settling lets the heroine's init finish before a battle is built on her.
        app->settle();
        battle = std::make_unique<BattleScene>(app->app, *heroine, *sounds);
        // As the controller does: the battle, then the heroine.
        app->ticker.add([this](double delta) {
            battle->update(delta);
            heroine->update(delta);
        });
        // Taken while no enemy is loaded, so an equal count later shows that the enemy's figure
        // has left the stage.
        stageSize = app->stage.children().size();
    }

    // Checks only that the set-up came to an end. A set-up that failed is also done, so the caller
    // has to ask the returned outcome whether it failed.
    std::shared_ptr<testing::TaskOutcome> setUp(int kind = 1, double loseChance = 0.1) {
        auto outcome = testing::TaskOutcome::launch(app->game.executor(),
                                                    battle->setupBattle(kind, loseChance));
        app->settle();
        EXPECT_TRUE(outcome->done);
        return outcome;
    }

    // The draw is queued before the start so that the battle takes this value. Results are
    // appended rather than overwritten, so a callback that ran twice would show as two entries.
    void fight(double draw) {
        app->random.queue({draw});
        battle->startBattle([this](bool won) { results.push_back(won); });
    }

    // Frames until `done` holds (at most a minute); the ms they took.
    template <class Condition>
    double runUntil(Condition done) {
        // The condition is tested before the first tick, so one that already holds gives 0. On a
        // timeout the result is about 60000, which fails the callers' time checks instead of
        // hanging the test.
        double ms = 0;
        while (!done() && ms < 60000) {
            app->tick(FRAME_MS);
            ms += FRAME_MS;
        }
        return ms;
    }

    std::vector<double> swordPlays() const {
        std::vector<double> volumes;
        for (const auto& event : audio->events()) {
            if (event.event == "sound" && event.fields.value("action", "") == "play" &&
                event.fields.value("path", "") == SWORD) {
                // A play event without a volume is listed as -1, so it still counts as a play but
                // matches no expected volume.
                volumes.push_back(event.fields.value("volume", -1.0));
            }
        }
        return volumes;
    }

    const SpriteAnimator& her() const { return heroine->animator(); }
    // A node that is not on the stage gives the number of children, one past the last index.
    std::size_t stageIndex(const engine::Node* node) const {
        const auto& children = app->stage.children();
        return std::find_if(children.begin(), children.end(),
                            [node](const auto& child) { return child.get() == node; }) -
               children.begin();
    }

    void expectHeroineHome() const {
        EXPECT_EQ(her().sprite()->x(), Character::HOME_X);
        EXPECT_EQ(her().sprite()->y(), Character::HOME_Y);
        EXPECT_EQ(her().sprite()->scaleX(), 1);
        EXPECT_EQ(her().animationName(), "idle");
    }

    // Members are destroyed in reverse order, so the battle goes first, then the heroine and the
    // sounds it works with, and the app only after all of them.
    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<engine::RecordingAudioEngine> audio;
    std::unique_ptr<SoundManager> sounds;
    std::unique_ptr<Character> heroine;
    std::unique_ptr<BattleScene> battle;
    std::size_t stageSize = 0;
    std::vector<bool> results;
};

TEST_F(BattleSceneTest, SetUpPutsBothFightersInPlaceAndTheEnemyIdlesBeforeTheFight) {
    // She starts out flipped so that the scaleX check below proves that the set-up turns her back.
    heroine->setFlip(true);
    ASSERT_FALSE(setUp()->failed());
    const Enemy* enemy = battle->enemyFigure();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(her().sprite()->x(), 180);
    EXPECT_EQ(her().sprite()->y(), 100);
    EXPECT_EQ(her().sprite()->scaleX(), 1);
    EXPECT_EQ(her().animationName(), "attack_idle");
    EXPECT_EQ(enemy->getX(), 60);
    EXPECT_EQ(enemy->animator().sprite()->y(), 100);
    EXPECT_TRUE(enemy->animator().isVisible());
    EXPECT_EQ(enemy->animator().animationName(), "idle");
    // The enemy is loaded after the heroine yet has to come before her among the children, so
    // adding it at the end of the stage would fail here.
    EXPECT_LT(stageIndex(enemy->animator().sprite()), stageIndex(her().sprite()));

    // A second of ticks without a start: the enemy's idle animation moves on while the heroine
    // keeps her place.
    app->run(1000);
    EXPECT_FALSE(battle->isActive());
    EXPECT_NE(enemy->animator().frameIndex(), 0);
    EXPECT_EQ(her().sprite()->x(), 180);
}

TEST_F(BattleSceneTest, AnEnemyThatCannotLoadFailsTheSetUpBeforeAnyoneMoves) {
    // The fixture adds content for kind 1 only, so the figure of kind 3 cannot load.
    EXPECT_TRUE(setUp(3)->failed());
    EXPECT_EQ(battle->enemyFigure(), nullptr);
    EXPECT_EQ(app->stage.children().size(), stageSize);
    expectHeroineHome();
}

TEST_F(BattleSceneTest, TheOutcomeIsDrawnOnceAgainstTheLoseChance) {
    // The heroine loses when the draw is strictly below the chance: 0.05 against 0.05 wins, 0.0499
    // loses. A draw of 0 therefore loses at a chance of 0.1.
    const struct {
        double loseChance;
        double draw;
        bool won;
    } cases[] = {{0.05, 0.05, true}, {0.05, 0.0499, false}, {0.3, 0.2999, false},
                 {0.3, 0.3, true},   {0.1, 0.0, false},     {0.1, 0.999, true}};
    for (const auto& c : cases) {
        results.clear();
        ASSERT_FALSE(setUp(1, c.loseChance)->failed());
        const std::size_t drawsBefore = app->random.drawsTaken();
        fight(c.draw);
        runUntil([&] { return !results.empty(); });
        // Three more seconds give a second callback or a second draw the time to show up.
        app->run(3000);
        EXPECT_EQ(results, std::vector<bool>{c.won}) << c.loseChance << " " << c.draw;
        EXPECT_EQ(app->random.drawsTaken(), drawsBefore + 1);
        // Each encounter's figure leaves the stage with its fight.
        EXPECT_EQ(battle->enemyFigure(), nullptr);
        EXPECT_EQ(app->stage.children().size(), stageSize);
        battle->resetCharacter();
    }
}

TEST_F(BattleSceneTest, ThePhasesFollowOnTheirTimesAndTheLoserFalls) {
    const struct {
        double draw;
        // The fall: the enemy's 8 frames, or the heroine's 13.
        double fallMs;
        bool won;
    } cases[] = {{0.5, 8 * 1000.0 / 6, true}, {0.01, 13 * 1000.0 / 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.won);
        results.clear();
        ASSERT_FALSE(setUp()->failed());
        // This pointer is good only while the fight lasts, because the figure is gone once the
        // result is in. Nothing below reads it after that point.
        const Enemy* enemy = battle->enemyFigure();
        fight(c.draw);
        const auto phaseIs = [this](Phase phase) {
            // The inner lambda copies the phase, since it is called after phaseIs has returned.
            return [this, phase] { return battle->phases().phase() == phase; };
        };
        // Give or take a frame for the rounding of the frames' sum.
        EXPECT_NEAR(runUntil(phaseIs(Phase::APPROACH)), 2000, 1.5 * FRAME_MS);
        // 16 frames of 1.33 px each bring them within 40 px of the centre.
        EXPECT_NEAR(runUntil(phaseIs(Phase::ATTACK)), 16 * FRAME_MS, FRAME_MS / 2);
        EXPECT_NEAR(her().sprite()->x(), 158.67, 0.01);
        EXPECT_NEAR(enemy->getX(), 81.33, 0.01);
        // The attack itself starts on the next tick, then plays 16 frames and pauses 500 ms.
        EXPECT_NEAR(runUntil(phaseIs(Phase::DOWN)), 16 * 1000.0 / 6 + 500, 3 * FRAME_MS);
        // The phase changes first and the fall begins on the following tick, so one more tick is
        // needed before the animation names are compared.
        app->tick(FRAME_MS);
        if (c.won) {
            EXPECT_EQ(enemy->animator().animationName(), "down");
            EXPECT_EQ(her().animationName(), "attack");
        } else {
            EXPECT_EQ(enemy->animator().animationName(), "idle");
            EXPECT_EQ(her().animationName(), "down");
        }
        // The result comes a second after the fall ends: 1333 + 1000 ms when the enemy falls, 2167
        // + 1000 ms when the heroine does.
        EXPECT_NEAR(runUntil([this] { return !results.empty(); }), c.fallMs + 1000, 3 * FRAME_MS);
        EXPECT_EQ(results, std::vector<bool>{c.won});
        EXPECT_FALSE(battle->isActive());

        // She stays where the fight left her, on her last frame, until she is reset.
        app->run(5000);
        EXPECT_NEAR(her().sprite()->x(), 158.67, 0.01);
        EXPECT_EQ(her().sprite()->y(), 100);
        EXPECT_TRUE(her().hasEnded());
        battle->resetCharacter();
        expectHeroineHome();
    }
}

TEST_F(BattleSceneTest, ALongFrameCountsAsTwoFramesForPhaseTimeAndMovement) {
    ASSERT_FALSE(setUp()->failed());
    fight(0.5);
    // The delta is counted in 60 Hz frames, so 30 stands for half a second, but the phase clock
    // moves by only 2 frames, 33 ms. The scene is updated directly here, past the ticker, to hand
    // it that exact delta.
    battle->update(30);
    EXPECT_NEAR(battle->phases().phaseTime(), 2.0 / 60, 1e-9);
    runUntil([this] { return battle->phases().phase() == Phase::APPROACH; });
    const double before = battle->phases().playerX();
    battle->update(30);
    // Two frames at 80 px a second are 2.67 px; the full 30 frames would have been 40 px.
    EXPECT_NEAR(before - battle->phases().playerX(), 80 * 2.0 / 60, 1e-9);
    EXPECT_NEAR(her().sprite()->x(), battle->phases().playerX(), 1e-9);
}

TEST_F(BattleSceneTest, TheSwordSoundsHalfwayThroughTheAttackWithTheSettingsOfThatMoment) {
    const struct {
        const char* name;
        bool switchOff;
        double volume;
        std::vector<double> plays;
    } cases[] = {
        {"as set", false, SoundManager::DEFAULT_VOLUME, {SoundManager::DEFAULT_VOLUME}},
        {"volume changed meanwhile", false, 0.3, {0.3}},
        {"sound switched off meanwhile", true, 0.3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound can only be toggled, and an earlier case may have left it off, so the state is
        // read before it is changed.
        if (!sounds->isSoundEnabled()) {
            sounds->toggleSound();
        }
        sounds->setVolume(SoundManager::DEFAULT_VOLUME);
        ASSERT_FALSE(setUp()->failed());
        fight(0.5);
        runUntil([this] { return her().animationName() == "attack"; });
        // Cleared once the attack animation is running, so that the plays counted below belong to
        // this attack alone.
        audio->clearEvents();
        if (c.switchOff) {
            sounds->toggleSound();
        }
        sounds->setVolume(c.volume);
        // The sword is due 1333 ms into the attack. Nothing may sound up to about 1283 ms, and by
        // about 1383 ms it must have played, which leaves three frames on either side for
        // rounding.
        app->run(SWORD_DELAY_MS - 3 * FRAME_MS);
        EXPECT_TRUE(swordPlays().empty());
        app->run(6 * FRAME_MS);
        EXPECT_EQ(swordPlays(), c.plays);
        runUntil([this] { return !battle->isActive(); });
        battle->resetCharacter();
    }
}

TEST_F(BattleSceneTest, CancellingAtAnyPointLeavesNothingBehind) {
    // The times follow from the phases: the approach runs from 2000 to about 2267 ms, the sword is
    // due near 3600, the attack animation ends near 4933 and its pause near 5433, the fall ends
    // near 6767, and the result comes near 7767. Each entry falls inside the stretch it names.
    const struct {
        const char* name;
        bool started;
        double ms;  // after the start
    } cases[] = {
        {"set up, not started", false, 0},
        {"stand-off", true, 1000},
        {"approach", true, 2100},
        {"attack, sword pending", true, 2500},
        {"attack pause", true, 5100},
        {"fall", true, 6000},
        {"ended, heroine not yet reset", true, 9000},
    };
    // Cancelling has to bring the timers back to this number, so a pending sword or pause must be
    // removed and not merely ignored when it fires.
    const std::size_t timersBefore = app->timers.pending();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        ASSERT_FALSE(setUp()->failed());
        if (c.started) {
            fight(0.5);
        }
        app->run(c.ms);
        // The last case has already reported its result by 9000 ms, so the count is compared with
        // this one and not with zero.
        const std::size_t resultsBefore = results.size();
        audio->clearEvents();
        battle->cancelBattle();
        EXPECT_FALSE(battle->isActive());
        EXPECT_EQ(battle->enemyFigure(), nullptr);
        EXPECT_EQ(app->stage.children().size(), stageSize);
        EXPECT_EQ(app->timers.pending(), timersBefore);
        expectHeroineHome();
        // Fifteen seconds are longer than a whole fight, so anything left running would have had
        // time to report, sound or move her.
        app->run(15000);
        EXPECT_EQ(results.size(), resultsBefore);
        EXPECT_TRUE(swordPlays().empty());
        expectHeroineHome();
    }
    // A fight set up afterwards runs to its end.
    results.clear();
    ASSERT_FALSE(setUp()->failed());
    fight(0.5);
    runUntil([this] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(BattleSceneTest, CancellingWithoutAFightLeavesTheHeroineAlone) {
    // A place and an animation other than her home ones, so that an unwanted reset would be seen.
    heroine->setPosition(30, 40);
    heroine->setAnimation("down", false);
    battle->cancelBattle();
    EXPECT_EQ(her().sprite()->x(), 30);
    EXPECT_EQ(her().animationName(), "down");
    // A failed set-up leaves no fight either, so the cancel after it must not touch her animation.
    EXPECT_TRUE(setUp(3)->failed());
    battle->cancelBattle();
    EXPECT_EQ(her().animationName(), "down");
}

}  // namespace
}  // namespace game
