/*
 * Builds the settings page as one container on the stage, with the dim background added first so
 * that it lies behind the rows. Each row gets its starting value and its own change action, and
 * then keeps the current value itself. The page holds no second copy, so values() asks the rows.
 */
#include "game/ui/settings_overlay.hpp"

#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/pixel_font.hpp"
#include "game/screen_size.hpp"

namespace game {

namespace {

// Row tops inside the content come to 30, 58 and 86; with CONTENT_Y added they lie at 55, 83 and
// 111 on the page.
constexpr double FIRST_ROW_Y = 30;
constexpr double ROW_SPACING = 28;

}  // namespace

SettingsOverlay::SettingsOverlay(engine::Stage& stage, const Values& initial, Actions actions) {
    container = stage.emplaceChild<engine::Container>();
    auto* dim = container->emplaceChild<engine::Shape>();
    dim->rect(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height).fill(0x000000, 0.85);
    dim->setInteractive(true);
    // The arrow, not the hand: the background is a way out, not a control to aim at.
    dim->setCursor(engine::Cursor::Default);
    dim->setOnPointerDown(
        [dismiss = std::move(actions.onDismiss)](const engine::PointerEvent&) { dismiss(); });

    auto* content = container->emplaceChild<engine::Container>();
    content->setPosition(CONTENT_X, CONTENT_Y);
    content->emplaceChild<engine::Text>("SETTINGS", pixelText(10, 0xFF0000));
    soundRow = std::make_unique<SwitchRow>(*content, "SOUND", FIRST_ROW_Y, initial.soundEnabled,
                                           std::move(actions.onSoundChange));
    volumeRow = std::make_unique<SliderRow>(*content, "VOLUME", FIRST_ROW_Y + ROW_SPACING,
                                            initial.volume, std::move(actions.onVolumeChange));
    onTopRow =
        std::make_unique<SwitchRow>(*content, "ON TOP", FIRST_ROW_Y + 2 * ROW_SPACING,
                                    initial.alwaysOnTop, std::move(actions.onAlwaysOnTopChange));
}

// The body runs before the members are released, so the page is taken down while the row objects
// its press handlers point to still exist.
SettingsOverlay::~SettingsOverlay() {
    container->destroy();
}

SettingsOverlay::Values SettingsOverlay::values() const {
    return {soundRow->value(), volumeRow->value(), onTopRow->value()};
}

void SettingsOverlay::bringToFront() {
    container->bringToFront();
}

}  // namespace game
