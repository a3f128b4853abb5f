#pragma once

#include "game/parts/game_scene.hpp"

namespace game {

// The falling-blocks game opened from the room; it runs over the room, whose state stays.
class MiniGame : public GameScene {
public:
    // True from `enter` to `exit`.
    virtual bool isActive() const = 0;
};

}  // namespace game
