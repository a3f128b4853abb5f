#pragma once

#include <functional>

#include "engine/async/task.hpp"

namespace game {

// The typed-out exchange that opens an encounter.
class EncounterDialogue {
public:
    virtual ~EncounterDialogue() = default;

    // Completes once the exchange has started; `onEnd` is called once, after its last line.
    virtual engine::Task<void> startDialogue(int enemyId, bool userActive,
                                             std::function<void()> onEnd) = 0;
    // The user typed: the exchange may advance.
    virtual void onActivity() = 0;
    virtual void update(double delta) = 0;
};

}  // namespace game
