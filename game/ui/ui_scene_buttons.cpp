/*
 * Builds two text buttons in one container and shows or hides them together by game state. init()
 * must run first, because setState() and shown() go straight through the container pointer it
 * sets. The stage owns the container, while the button objects stay owned by this class.
 */
#include "game/ui/ui_scene_buttons.hpp"

#include <utility>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/stage.hpp"
#include "game/screen_size.hpp"

namespace game {

namespace {

constexpr double CENTRE_OFFSET = 35;
constexpr double BOTTOM_OFFSET = 14;

}  // namespace

UISceneButtons::UISceneButtons(engine::App& gameApp) : app(gameApp) {}

void UISceneButtons::init(Action onRoomClick, Action onShopClick) {
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    // Dividing by 2.0 keeps a half unit for an odd width; the labels then sit 35 to either side of
    // that centre.
    const double centre = SCREEN_SIZE.width / 2.0;
    const double y = SCREEN_SIZE.height - BOTTOM_OFFSET;
    buttonList.push_back(
        std::make_unique<TextButton>(TextButton::Config{.label = "[ROOM]",
                                                        .x = centre - CENTRE_OFFSET,
                                                        .y = y,
                                                        .onClick = std::move(onRoomClick)}));
    buttonList.push_back(
        std::make_unique<TextButton>(TextButton::Config{.label = "[SHOP]",
                                                        .x = centre + CENTRE_OFFSET,
                                                        .y = y,
                                                        .onClick = std::move(onShopClick)}));
    for (const auto& button : buttonList) {
        button->init(*container);
    }
    // Moving the pointer hands ownership to the stage but leaves the object where it is, so
    // container still points at it.
    app.stage.addChild(std::move(root));
}

void UISceneButtons::setState(GameState state) {
    // There is no default: a state without a case here would leave the visibility as it was.
    switch (state) {
        case GameState::IDLE:
        case GameState::ACTIVE:
        case GameState::IDLE_SCENE:
            container->setVisible(true);
            return;
        case GameState::DIALOGUE_SCENE:
        case GameState::BATTLE_SCENE:
        case GameState::ROOM_SCENE:
        case GameState::SHOP_SCENE:
            container->setVisible(false);
            return;
    }
}

bool UISceneButtons::shown() const {
    return container->visible();
}

}  // namespace game
