#pragma once

#include <functional>

namespace game {

// A place the player visits (room, shop, mini-game): shown by `enter`, hidden by `exit`,
// updated only while shown.
class GameScene {
public:
    virtual ~GameScene() = default;

    // `onExit` is called when the player presses the scene's exit button.
    virtual void enter(std::function<void()> onExit) = 0;
    virtual void exit() = 0;
    virtual void update(double delta) = 0;
};

}  // namespace game
