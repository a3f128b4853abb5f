#pragma once

#include <memory>

#include "game/parts/ambient_layer.hpp"
#include "game/parts/encounter_battle.hpp"
#include "game/parts/encounter_dialogue.hpp"
#include "game/parts/front_control.hpp"
#include "game/parts/mini_game.hpp"
#include "game/parts/shop_place.hpp"
#include "game/parts/state_follower.hpp"
#include "game/parts/status_display.hpp"

namespace game {

// The controller's collaborators other than the heroine, as the controller sees them. A part
// that is not there is skipped wherever the controller would call it.
struct GameParts {
    std::unique_ptr<AmbientLayer> background;
    std::unique_ptr<AmbientLayer> rain;
    std::unique_ptr<AmbientLayer> powerLines;
    std::unique_ptr<AmbientLayer> bokehLights;
    std::unique_ptr<StateFollower> soundManager;
    std::unique_ptr<EncounterDialogue> dialogueScene;
    std::unique_ptr<EncounterBattle> battleScene;
    std::unique_ptr<GameScene> roomScene;
    std::unique_ptr<ShopPlace> shopScene;
    std::unique_ptr<MiniGame> tetrisScene;
    std::unique_ptr<StateFollower> uiSceneButtons;
    std::unique_ptr<FrontControl> uiFrame;
    std::unique_ptr<FrontControl> uiSoundButtons;
    std::unique_ptr<FrontControl> uiSettings;
    std::unique_ptr<StatusDisplay> uiStatus;
};

}  // namespace game
