/*
 * Builds a small pressable container from a plate and a label and attaches it to `parent`. The
 * label is added after the plate so that it is drawn over it.
 */
#include "game/scenes/exit_button.hpp"

#include <string>
#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/text.hpp"
#include "game/pixel_font.hpp"

namespace game {

engine::Container& addExitButton(engine::Container& parent, double x, double y,
                                 std::function<void()> onPress) {
    auto* button = parent.emplaceChild<engine::Container>();
    button->setPosition(x, y);
    button->setInteractive(true);
    button->setCursor(engine::Cursor::Pointer);
    button->emplaceChild<engine::Shape>()->roundRect(0, 0, 50, 18, 4).fill(0x000000, 0.6);
    button->emplaceChild<engine::Text>("< EXIT", pixelText(8, 0xAAFF00))->setPosition(6, 5);
    button->setOnPointerDown([action = std::move(onPress)](const engine::PointerEvent&) {
        // A copy: the action may take down what holds this button.
        const auto run = action;
        run();
    });
    // The reference is for adjusting the button further and is valid only while the button exists.
    return *button;
}

}  // namespace game
