#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/game_state.hpp"
#include "game/ui/text_button.hpp"

namespace engine {
struct App;
class Container;
}  // namespace engine

namespace game {

// The [ROOM] and [SHOP] buttons at the bottom centre, shown only while the heroine is on the
// street or idling.
class UISceneButtons {
public:
    using Action = std::function<void()>;

    explicit UISceneButtons(engine::App& app);
    UISceneButtons(const UISceneButtons&) = delete;
    UISceneButtons& operator=(const UISceneButtons&) = delete;

    // Builds both buttons and adds the bar on top of the stage.
    void init(Action onRoomClick, Action onShopClick);
    void setState(GameState state);

    bool shown() const;
    const std::vector<std::unique_ptr<TextButton>>& buttons() const { return buttonList; }

private:
    engine::App& app;
    engine::Container* container = nullptr;
    std::vector<std::unique_ptr<TextButton>> buttonList;
};

}  // namespace game
