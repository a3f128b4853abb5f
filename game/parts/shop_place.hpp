#pragma once

#include "game/parts/game_scene.hpp"

namespace game {

// The shop: a scene whose greeting box must stay above the status display.
class ShopPlace : public GameScene {
public:
    virtual void bringDialogueToFront() = 0;
};

}  // namespace game
