#pragma once

#include <string_view>

namespace game {

// The game's state machine; the controller owns the transitions.
enum class GameState {
    IDLE,
    ACTIVE,
    IDLE_SCENE,
    DIALOGUE_SCENE,
    BATTLE_SCENE,
    ROOM_SCENE,
    SHOP_SCENE,
};

// The state's name as logged and scripted ("IDLE", "ACTIVE", ...).
constexpr std::string_view toString(GameState state) {
    switch (state) {
        case GameState::IDLE:
            return "IDLE";
        case GameState::ACTIVE:
            return "ACTIVE";
        case GameState::IDLE_SCENE:
            return "IDLE_SCENE";
        case GameState::DIALOGUE_SCENE:
            return "DIALOGUE_SCENE";
        case GameState::BATTLE_SCENE:
            return "BATTLE_SCENE";
        case GameState::ROOM_SCENE:
            return "ROOM_SCENE";
        case GameState::SHOP_SCENE:
            return "SHOP_SCENE";
    }
    return "UNKNOWN";
}

}  // namespace game
