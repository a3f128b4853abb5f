#pragma once

namespace game {

// The course of one sword fight, without pictures: the outcome drawn at its start, the phases
// on their clamped time, and where the two fighters stand. The battle scene carries out the
// actions it reports and tells it when the animations and pauses they start are over.
class BattlePhases {
public:
    enum class Phase { STANDBY, APPROACH, ATTACK, DOWN, END };
    // What the scene has to do in this tick.
    enum class Action { NONE, MOVE, START_ATTACK, START_DOWN, END };

    static constexpr double PLAYER_START_X = 180;
    static constexpr double ENEMY_START_X = 60;
    static constexpr double FIGHTER_Y = 100;
    static constexpr double STANDBY_SECONDS = 2;
    static constexpr double APPROACH_SPEED = 80;
    static constexpr double PLAYER_MEETING_X = 160;
    static constexpr double ENEMY_MEETING_X = 80;
    // Frames counted per tick at most, so that a stall does not jump the fighters.
    static constexpr double MAX_DELTA = 2;
    static constexpr double DEFAULT_LOSE_CHANCE = 0.1;

    // Both fighters back at their start, for an enemy that wins with `loseChance`.
    void setUp(double loseChance);
    // Starts at "STANDBY"; the heroine wins when `draw` is at least the lose chance.
    void start(double draw);
    // Counts the tick's clamped time into the phase and moves the fighters.
    Action advance(double delta);
    // The heroine's attack and its pause are over.
    void attackFinished();
    // The fall and its pause are over.
    void downFinished();
    // No further action; the fight is over or called off.
    void stop() { active = false; }

    bool isActive() const { return active; }
    Phase phase() const { return currentPhase; }
    double phaseTime() const { return phaseTimer; }
    bool playerWon() const { return won; }
    double loseChance() const { return chanceToLose; }
    double playerX() const { return heroineX; }
    double enemyX() const { return opponentX; }

private:
    void enter(Phase phase);

    double chanceToLose = DEFAULT_LOSE_CHANCE;
    bool active = false;
    Phase currentPhase = Phase::STANDBY;
    double phaseTimer = 0;
    bool won = false;
    double heroineX = PLAYER_START_X;
    double opponentX = ENEMY_START_X;
    bool attackStarted = false;
    bool downStarted = false;
};

}  // namespace game
