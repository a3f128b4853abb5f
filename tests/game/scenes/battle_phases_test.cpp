/*
 * Steps the phase machine frame by frame, with no scene around it, and reads both the action each
 * frame returns and the state it leaves. A fight goes from STANDBY through APPROACH and ATTACK to
 * DOWN, and the last two phases wait for attackFinished and downFinished rather than for time.
 */
#include "game/scenes/battle_phases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

using Action = BattlePhases::Action;
using Phase = BattlePhases::Phase;

// The actions of `ticks` frames of delta 1 that are not NONE.
std::vector<Action> advance(BattlePhases& fight, int ticks) {
    std::vector<Action> actions;
    for (int i = 0; i < ticks; ++i) {
        const Action action = fight.advance(1);
        if (action != Action::NONE) {
            actions.push_back(action);
        }
    }
    return actions;
}

TEST(BattlePhasesTest, EachPhaseActsOnceAndWaitsForWhatItStarted) {
    BattlePhases fight;
    fight.setUp(0.1);
    EXPECT_EQ(fight.advance(1), Action::NONE) << "nothing before the start";
    fight.start(0.5);
    // The 2 s stand-off takes 120 frames exactly, though their sum in floating point falls a
    // hair short of 2.
    int standby = 0;
    // The bound of 1000 ends the loop if the phase never changes, and the count below then fails.
    while (fight.phase() == Phase::STANDBY && standby < 1000) {
        EXPECT_EQ(fight.advance(1), Action::NONE);
        ++standby;
    }
    EXPECT_EQ(standby, 120);
    EXPECT_EQ(fight.phase(), Phase::APPROACH);
    // 16 frames of approach bring them within 40 px of the centre.
    EXPECT_EQ(advance(fight, 16), std::vector<Action>(16, Action::MOVE));
    EXPECT_EQ(fight.phase(), Phase::ATTACK);
    // 80 px a second is 1.33 px a frame, so 16 frames cover 21.33 px: 180 becomes 158.67 and 60
    // becomes 81.33.
    EXPECT_NEAR(fight.playerX(), 180 - 16 * 80 / 60.0, 1e-9);
    EXPECT_NEAR(fight.enemyX(), 60 + 16 * 80 / 60.0, 1e-9);
    // One action in 600 frames shows that ATTACK asks once and then holds.
    EXPECT_EQ(advance(fight, 600), std::vector<Action>{Action::START_ATTACK});
    fight.downFinished();
    EXPECT_EQ(fight.phase(), Phase::ATTACK) << "a fall that has not begun cannot end";
    fight.attackFinished();
    EXPECT_EQ(fight.phase(), Phase::DOWN);
    EXPECT_EQ(advance(fight, 600), std::vector<Action>{Action::START_DOWN});
    fight.attackFinished();
    EXPECT_EQ(fight.phase(), Phase::DOWN);
    fight.downFinished();
    EXPECT_EQ(fight.advance(1), Action::END);
}

TEST(BattlePhasesTest, AStoppedFightTakesNoFurtherStep) {
    BattlePhases fight;
    fight.start(0.5);
    // 200 frames outlast the 136 of stand-off and approach.
    advance(fight, 200);
    ASSERT_EQ(fight.phase(), Phase::ATTACK);
    fight.stop();
    // A finish that arrives after the stop must not open the next phase.
    fight.attackFinished();
    EXPECT_EQ(fight.phase(), Phase::ATTACK);
    EXPECT_TRUE(advance(fight, 100).empty());
    EXPECT_FALSE(fight.isActive());
}

TEST(BattlePhasesTest, ANewFightStartsFromItsSetUpPlaces) {
    BattlePhases fight;
    EXPECT_EQ(fight.loseChance(), 0.1);
    fight.start(0.5);
    advance(fight, 200);
    fight.setUp(0.3);
    // 0.29 loses only against the new chance of 0.3; against 0.1 it would win.
    fight.start(0.29);
    EXPECT_FALSE(fight.playerWon());
    EXPECT_EQ(fight.phase(), Phase::STANDBY);
    EXPECT_EQ(fight.phaseTime(), 0);
    EXPECT_EQ(fight.playerX(), 180);
    EXPECT_EQ(fight.enemyX(), 60);
    // 120 frames of stand-off, then 16 of approach.
    EXPECT_EQ(advance(fight, 136), std::vector<Action>(16, Action::MOVE));
}

}  // namespace
}  // namespace game
