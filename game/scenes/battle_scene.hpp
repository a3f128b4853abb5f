#pragma once

#include <functional>
#include <memory>
#include <set>

#include "engine/async/task.hpp"
#include "engine/clock/timers.hpp"
#include "game/layers/sound_effect.hpp"
#include "game/scenes/battle_phases.hpp"

namespace engine {
struct App;
}

namespace game {

class Character;
class Enemy;
class SoundManager;

// The automatic sword fight of an encounter: sets up the heroine and a new enemy figure, plays
// out the outcome drawn at the start, and reports it. Movement follows the clamped frame
// delta; the pauses and the sword sound run on the wall-clock timers.
class BattleScene {
public:
    using EndCallback = std::function<void(bool playerWon)>;

    static constexpr const char* SWORD_SOUND_PATH = "./assets/sound/swing_sword.mp3";
    static constexpr double ATTACK_PAUSE_MS = 500;
    static constexpr double DOWN_PAUSE_MS = 1000;
    // The sword sounds halfway through the heroine's attack.
    static constexpr double SWORD_FRACTION = 0.5;

    // Preloads the sword sound; adds nothing to the stage yet.
    BattleScene(engine::App& app, Character& character, SoundManager& sounds);
    ~BattleScene();
    BattleScene(const BattleScene&) = delete;
    BattleScene& operator=(const BattleScene&) = delete;

    // Puts a new figure of kind `enemyKind` (1 to 5) on the stage facing the heroine, both
    // waiting. Throws, before either figure is moved, when the enemy cannot be loaded.
    engine::Task<void> setupBattle(int enemyKind, double loseChance);
    // Draws the outcome and starts the fight on a set-up battle; `onEnd` is called once with
    // the outcome when it is over.
    void startBattle(EndCallback onEnd);
    // Animates the waiting enemy even before the fight starts.
    void update(double delta);
    // The heroine home, unmirrored, idling.
    void resetCharacter();
    // Calls the encounter off at any point, without a result: pending steps dropped, the enemy
    // figure gone and the heroine, if the battle had placed her, back home.
    void cancelBattle();
    bool isActive() const { return fight.isActive(); }

    const BattlePhases& phases() const { return fight; }
    // Null outside an encounter.
    const Enemy* enemyFigure() const { return enemy.get(); }

private:
    void placeFighters();
    void startAttack();
    void startDown();
    void endBattle();
    // Runs `step` after `ms`, unless the fight has ended or been called off by then.
    void after(double ms, std::function<void()> step);
    void clearPendingSteps();
    void removeEnemy();

    engine::App& app;
    Character& character;
    SoundEffect swingSwordSound;
    BattlePhases fight;
    std::unique_ptr<Enemy> enemy;
    EndCallback onBattleEnd;
    std::set<engine::Timers::Id> pendingSteps;
    // The battle has moved the heroine and not given her back yet.
    bool holdsHeroine = false;
};

}  // namespace game
