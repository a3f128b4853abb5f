/*
 * Builds a small corner button that toggles sound and keeps its look in step with the sound
 * manager. The class holds no copy of the setting: refresh() reads it from the manager each time,
 * so it also serves for changes made elsewhere. A press toggles, redraws and then saves in the
 * background. init() must come before refresh() and bringToFront(), which use the scene nodes it
 * creates.
 */
#include "game/ui/ui_sound_buttons.hpp"

#include <memory>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/pixel_font.hpp"
#include "game/save_data_manager.hpp"
#include "game/screen_size.hpp"
#include "game/ui/outlined_plate.hpp"
#include "game/ui/save_in_background.hpp"

namespace game {

namespace {

constexpr double SIZE = 16;
constexpr double MARGIN = 6;
constexpr std::uint32_t ON_COLOR = 0xFF0000;
constexpr std::uint32_t OFF_COLOR = 0x444444;

}  // namespace

UISoundButtons::UISoundButtons(engine::App& gameApp, Host& gameHost, SoundManager& sound,
                               SaveDataManager& saveDataManager)
    : app(gameApp), host(gameHost), soundManager(sound), saveData(saveDataManager) {}

void UISoundButtons::init() {
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    auto* soundButton = container->emplaceChild<engine::Container>();
    // Leaves a margin of 6 on both sides: the 16-unit button starts 22 units in from the right and
    // bottom edges.
    soundButton->setPosition(SCREEN_SIZE.width - MARGIN - SIZE, SCREEN_SIZE.height - MARGIN - SIZE);
    soundButton->setInteractive(true);
    soundButton->setCursor(engine::Cursor::Pointer);
    bg = soundButton->emplaceChild<engine::Shape>();
    label = soundButton->emplaceChild<engine::Text>("S", pixelText(9));
    // Anchor and position together put the middle of the letter at (8, 8), the middle of the
    // plate.
    label->setAnchor(0.5, 0.5);
    label->setPosition(SIZE / 2, SIZE / 2);
    // Needs both bg and label, so it comes after they are created; it gives the button its first
    // look before it joins the stage.
    refresh();
    soundButton->setOnPointerDown([this](const engine::PointerEvent&) { toggle(); });
    app.stage.addChild(std::move(root));
}

void UISoundButtons::bringToFront() {
    container->bringToFront();
}

void UISoundButtons::refresh() {
    const bool on = soundManager.isSoundEnabled();
    drawOutlinedPlate(*bg, {.x = 0,
                            .y = 0,
                            .width = SIZE,
                            .height = SIZE,
                            .radius = 3,
                            .fill = 0x000000,
                            .fillAlpha = 0.7,
                            .outline = on ? ON_COLOR : OFF_COLOR,
                            .outlineAlpha = on ? 0.8 : 0.4});
    label->setFill(on ? ON_COLOR : OFF_COLOR);
}

void UISoundButtons::toggle() {
    // The value returned by the toggle is the one saved, so the stored setting matches what the
    // manager now uses.
    const bool on = soundManager.toggleSound();
    refresh();
    saveInBackground(host, saveData.setSoundEnabled(on), "sound setting");
}

}  // namespace game
