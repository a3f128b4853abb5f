#pragma once

namespace game {

// What start-up hands the controller.
struct GameOptions {
    bool soundEnabled = true;
};

}  // namespace game
