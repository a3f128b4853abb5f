#pragma once

#include <functional>

#include "engine/async/task.hpp"

namespace game {

// The sword fight of an encounter.
class EncounterBattle {
public:
    using ResultCallback = std::function<void(bool won)>;

    virtual ~EncounterBattle() = default;

    // Loads the enemy and puts both fighters in place; fails when the enemy cannot be loaded.
    virtual engine::Task<void> setupBattle(int enemyId, double loseChance) = 0;
    // Runs the fight that was set up; `onResult` is called once, true for a won fight.
    virtual void startBattle(ResultCallback onResult) = 0;
    // Drops a fight that was set up but will not be fought: the enemy figure goes and the
    // heroine is put back as `resetCharacter` leaves her.
    virtual void cancelBattle() = 0;
    // The heroine back at home, unflipped, idling.
    virtual void resetCharacter() = 0;
    virtual void update(double delta) = 0;
};

}  // namespace game
