#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/game_state.hpp"

namespace engine {
struct App;
class Container;
class Image;
class Picture;
}  // namespace engine

namespace game {

// The bottom layer: the street seen from above as two stacked tiles that scroll up while the
// heroine walks, the rooftop picture of the idle view and the backdrop of an encounter.
class Background {
public:
    static constexpr std::string_view MAIN_STAGE_PATH = "./assets/background/main_stage.png";
    static constexpr std::string_view IDLE_PATH = "./assets/background/idle.png";
    static constexpr std::array<std::string_view, 2> BATTLE_PATHS = {
        "./assets/background/battle_stage1.png", "./assets/background/battle_stage2.png"};
    static constexpr double TILE_HEIGHT = 507;
    // Pixels per second, upwards, in "ACTIVE" only.
    static constexpr double SCROLL_SPEED = 60;

    explicit Background(engine::App& app);

    // Loads the street tile, the idle picture and both backdrops, then appends the layer to
    // the stage. Throws when a picture cannot be loaded.
    engine::Task<void> init();
    // Every "DIALOGUE_SCENE" picks a backdrop afresh; "BATTLE_SCENE" keeps that pick.
    void setState(GameState newState);
    void update(double delta);

    const engine::Picture& tile(int index) const { return *sprites.at(index); }
    const engine::Picture& idlePicture() const { return *idleSprite; }
    const engine::Picture& battlePicture() const { return *battleSprite; }
    // The backdrop the battle picture shows: 0 or 1, in the order of BATTLE_PATHS.
    int battleBackdrop() const { return battleTexture; }

private:
    void showTiles(bool shown);

    engine::App& app;
    engine::Container* container = nullptr;
    std::array<engine::Picture*, 2> sprites{};
    engine::Picture* idleSprite = nullptr;
    engine::Picture* battleSprite = nullptr;
    std::array<std::shared_ptr<const engine::Image>, 2> battleTextures;
    int battleTexture = 0;
    GameState state = GameState::IDLE;
};

}  // namespace game
