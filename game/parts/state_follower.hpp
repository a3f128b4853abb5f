#pragma once

#include "game/game_state.hpp"

namespace game {

// A part that changes with the game's state (layers, sound, scene buttons). The controller
// tells every follower each change, in its fixed order.
class StateFollower {
public:
    virtual ~StateFollower() = default;
    virtual void setState(GameState state) = 0;
};

}  // namespace game
