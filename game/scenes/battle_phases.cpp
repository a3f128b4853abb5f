/*
 * Steps a fight through its phases, reporting to the caller what to do in each tick. Standby and
 * approach end by time and position, while attack and down wait for attackFinished() and
 * downFinished(). setUp() comes before start(), which does not move the fighters back.
 */
#include "game/scenes/battle_phases.hpp"

#include <algorithm>

#include "game/frame_time.hpp"

namespace game {

void BattlePhases::setUp(double loseChance) {
    chanceToLose = loseChance;
    heroineX = PLAYER_START_X;
    opponentX = ENEMY_START_X;
}

void BattlePhases::start(double draw) {
    active = true;
    enter(Phase::STANDBY);
    attackStarted = false;
    downStarted = false;
    // With a lose chance of 0.1, a draw of 0.1 wins and 0.09 loses.
    won = draw >= chanceToLose;
}

BattlePhases::Action BattlePhases::advance(double delta) {
    if (!active) {
        return Action::NONE;
    }
    // Delta counts frames at 60 per second: a delta of 5 is cut to 2, or 1/30 second.
    const double seconds = std::min(delta, MAX_DELTA) / 60;
    phaseTimer += seconds;
    switch (currentPhase) {
        case Phase::STANDBY:
            if (hasReached(phaseTimer, STANDBY_SECONDS)) {
                enter(Phase::APPROACH);
            }
            return Action::NONE;
        case Phase::APPROACH:
            heroineX -= APPROACH_SPEED * seconds;
            opponentX += APPROACH_SPEED * seconds;
            if (heroineX <= PLAYER_MEETING_X && opponentX >= ENEMY_MEETING_X) {
                enter(Phase::ATTACK);
            }
            return Action::MOVE;
        case Phase::ATTACK:
            if (attackStarted) {
                return Action::NONE;
            }
            attackStarted = true;
            return Action::START_ATTACK;
        case Phase::DOWN:
            if (downStarted) {
                return Action::NONE;
            }
            downStarted = true;
            return Action::START_DOWN;
        // Reported again on each tick until stop() is called, unlike the two start actions, which
        // their flags limit to once per fight.
        case Phase::END:
            return Action::END;
    }
    return Action::NONE;
}

void BattlePhases::attackFinished() {
    if (active && currentPhase == Phase::ATTACK) {
        enter(Phase::DOWN);
    }
}

void BattlePhases::downFinished() {
    if (active && currentPhase == Phase::DOWN) {
        enter(Phase::END);
    }
}

void BattlePhases::enter(Phase phase) {
    currentPhase = phase;
    phaseTimer = 0;
}

}  // namespace game
