/*
 * Loads the pictures of the bottom layer, builds its sprites and shows the ones that fit the
 * current game state. init must finish before setState is called, because the sprite pointers are
 * null until then. setState records the state that update reads, so the street tiles move only in
 * ACTIVE and otherwise stay where they stopped. The layer is handed to the stage, and the class
 * keeps plain pointers into it.
 */
#include "game/layers/background.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "game/random_draws.hpp"
#include "game/screen_size.hpp"

namespace game {

namespace {

// The coroutine keeps only a view of the path while it is suspended, which works because init
// passes static constants.
engine::Task<std::shared_ptr<const engine::Image>> loadPicture(engine::AssetLoader& assets,
                                                               std::string_view path) {
    auto loading = assets.loadImage(std::string(path));
    engine::Image::Decoded decoded = co_await std::move(loading);
    // A failed load shows as an empty image with an error text; throwing here ends init before a
    // null picture can reach a sprite.
    if (!decoded.image) {
        throw std::runtime_error("cannot load the background " + std::string(path) + ": " +
                                 decoded.error);
    }
    co_return std::move(decoded.image);
}

// A 240 × 193 picture squeezed to the screen, hidden until its state comes.
engine::Picture* screenPicture(engine::Container& layer,
                               std::shared_ptr<const engine::Image> image) {
    auto* picture = layer.emplaceChild<engine::Picture>(std::move(image));
    picture->setSize(SCREEN_SIZE.width, SCREEN_SIZE.height);
    picture->setVisible(false);
    return picture;
}

}  // namespace

Background::Background(engine::App& gameApp) : app(gameApp) {}

engine::Task<void> Background::init() {
    // Every picture is loaded, one after another, before the layer is built, so a failed load
    // leaves the stage without a half-made layer.
    auto street = co_await loadPicture(app.assets, MAIN_STAGE_PATH);
    auto idle = co_await loadPicture(app.assets, IDLE_PATH);
    for (std::size_t i = 0; i < BATTLE_PATHS.size(); ++i) {
        battleTextures[i] = co_await loadPicture(app.assets, BATTLE_PATHS[i]);
    }

    auto layer = std::make_unique<engine::Container>();
    container = layer.get();
    // Tile 0 fills the screen, bottom edges together; tile 1 waits just below the screen.
    const double firstY = SCREEN_SIZE.height - TILE_HEIGHT;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        sprites[i] = container->emplaceChild<engine::Picture>(street);
        // With a screen height of 192, tile 0 starts at 192 - 507 = -315 and tile 1 at 192.
        sprites[i]->setPosition(0, firstY + static_cast<double>(i) * TILE_HEIGHT);
    }
    idleSprite = screenPicture(*container, std::move(idle));
    // Matches battleTexture's starting value of 0, so the getter and the picture agree before the
    // first DIALOGUE_SCENE.
    battleSprite = screenPicture(*container, battleTextures[0]);
    app.stage.addChild(std::move(layer));
}

void Background::setState(GameState newState) {
    state = newState;
    // Both pictures are hidden first, so a case only has to show the one it needs.
    idleSprite->setVisible(false);
    battleSprite->setVisible(false);
    switch (newState) {
        case GameState::ROOM_SCENE:
            showTiles(false);
            break;
        case GameState::IDLE_SCENE:
            showTiles(false);
            idleSprite->setVisible(true);
            break;
        case GameState::DIALOGUE_SCENE:
            battleTexture = static_cast<int>(drawIndex(app.random, battleTextures.size()));
            battleSprite->setImage(battleTextures[battleTexture]);
            [[fallthrough]];
        case GameState::BATTLE_SCENE:
            showTiles(false);
            battleSprite->setVisible(true);
            break;
        case GameState::IDLE:
        case GameState::ACTIVE:
        case GameState::SHOP_SCENE:
            showTiles(true);
            break;
    }
}

void Background::update(double delta) {
    if (state != GameState::ACTIVE) {
        return;
    }
    // delta counts sixtieths of a second: a delta of 1 gives a step of 60 * 1 / 60 = 1 pixel.
    const double step = SCROLL_SPEED * delta / 60;
    for (engine::Picture* sprite : sprites) {
        double y = sprite->y() - step;
        // Once its bottom edge reaches the screen's top it goes below the other tile, keeping
        // the overshoot so the seam never opens.
        if (y <= -TILE_HEIGHT) {
            // Two tile heights keep the pair 507 apart: a tile at -507.5 moves to 506.5 while the
            // other ends the tick at -0.5.
            y += 2 * TILE_HEIGHT;
        }
        sprite->setY(y);
    }
}

void Background::showTiles(bool shown) {
    for (engine::Picture* sprite : sprites) {
        sprite->setVisible(shown);
    }
}

}  // namespace game
