/*
 * Draws a settings icon and runs the overlay behind it, passing each change to the sound manager
 * or the window host and saving it in the background. A press either closes the open overlay or
 * starts a coroutine that asks the host for the window's real state and then builds the overlay
 * with callbacks into this class. Because that answer can arrive after the control is gone, the
 * coroutine carries a weak token and checks it before touching members. init() has to finish
 * before bringToFront() is called, since it creates the container.
 */
#include "game/ui/ui_settings.hpp"

#include <optional>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/host.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/save_data_manager.hpp"
#include "game/screen_size.hpp"
#include "game/ui/save_in_background.hpp"

namespace game {

namespace {

constexpr double ICON_X = 8;
constexpr double ICON_BOTTOM_OFFSET = 24;
constexpr double BAR_WIDTH = 14;
constexpr double BAR_HEIGHT = 2;
constexpr double BAR_SPACING = 6;

// Applies the window's new place on top and only then saves it: a window the host could not
// change keeps the saved value.
engine::Task<void> applyAndSaveAlwaysOnTop(Host& host, SaveDataManager& saveData, bool onTop) {
    std::optional<std::string> refused;
    try {
        auto applied = host.setAlwaysOnTop(onTop);
        co_await std::move(applied);
    } catch (const std::exception& error) {
        refused = error.what();
    }
    if (refused) {
        host.log("The window could not be kept on top: " + *refused);
        co_return;
    }
    auto saved = saveData.setAlwaysOnTop(onTop);
    co_await std::move(saved);
}

}  // namespace

UISettings::UISettings(engine::App& gameApp, Host& gameHost, SoundManager& sound,
                       SaveDataManager& saveDataManager)
    : app(gameApp),
      host(gameHost),
      soundManager(sound),
      saveData(saveDataManager),
      onTop(saveDataManager.getData().alwaysOnTop) {}

// The overlay goes first, as its callbacks capture this; the icon's container, owned by the stage,
// is destroyed next because its press handler captures this too. The container is still null if
// init() never got as far as building it.
UISettings::~UISettings() {
    overlay.reset();
    if (container != nullptr) {
        container->destroy();
    }
}

// With a saved on-top setting this suspends before anything is built, so the icon appears only
// after the host has answered, and the control must stay alive until the task ends.
engine::Task<void> UISettings::init() {
    if (onTop) {
        // A window that cannot be put on top still plays: the start goes on without it.
        std::optional<std::string> refused;
        try {
            auto applied = host.setAlwaysOnTop(true);
            co_await std::move(applied);
        } catch (const std::exception& error) {
            refused = error.what();
        }
        if (refused) {
            host.log("The window could not be kept on top: " + *refused);
        }
    }
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    auto* settingsIcon = container->emplaceChild<engine::Container>();
    settingsIcon->setPosition(ICON_X, SCREEN_SIZE.height - ICON_BOTTOM_OFFSET);
    settingsIcon->setInteractive(true);
    settingsIcon->setCursor(engine::Cursor::Pointer);
    // An invisible square around the glyph, so the thin bars are easy to hit.
    settingsIcon->emplaceChild<engine::Shape>()->rect(-4, -4, 24, 24).fill(0x000000, 0);
    auto* gear = settingsIcon->emplaceChild<engine::Shape>();
    // The bars start at y 0, 6 and 12, and with a height of 2 the glyph fills 14 by 14 units,
    // inside the hit square that runs from -4 to 20.
    for (int bar = 0; bar < 3; ++bar) {
        gear->rect(0, bar * BAR_SPACING, BAR_WIDTH, BAR_HEIGHT).fill(0xFF0000);
    }
    settingsIcon->setOnPointerDown([this](const engine::PointerEvent&) { pressIcon(); });
    app.stage.addChild(std::move(root));
}

void UISettings::bringToFront() {
    container->bringToFront();
}

void UISettings::bringOverlayToFront() {
    if (overlay) {
        overlay->bringToFront();
    }
}

// An open overlay is closed; with none open, a press starts one unless an earlier press is still
// waiting for the host. The flag is set before the spawn, so the guard holds from this press on.
void UISettings::pressIcon() {
    if (overlay) {
        closeOverlay();
    } else if (!opening) {
        opening = true;
        engine::spawn(host.executor(), openOverlay(alive));
    }
}

// The token is taken by value, so it lives in the coroutine's own frame and can still be read when
// the control no longer exists.
engine::Task<void> UISettings::openOverlay(std::weak_ptr<bool> living) {
    // The spawned task first runs after the press has returned; the control may be gone by then.
    if (living.expired()) {
        co_return;
    }
    std::optional<bool> answer;
    std::string failure;
    try {
        auto asked = host.isAlwaysOnTop();
        answer = co_await std::move(asked);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The control may have been destroyed during the wait, so this check comes before the first
    // use of a member after it.
    if (living.expired()) {
        co_return;
    }
    // Cleared on the failure path as well, so a later press can ask the host again.
    opening = false;
    if (!answer) {
        // Without the window's real state the ON TOP switch would lie: the overlay stays shut.
        host.log("The settings cannot open: the window's place on top is unknown: " + failure);
        co_return;
    }
    onTop = *answer;
    overlay = std::make_unique<SettingsOverlay>(
        app.stage,
        SettingsOverlay::Values{.soundEnabled = soundManager.isSoundEnabled(),
                                .volume = soundManager.getVolume(),
                                .alwaysOnTop = onTop},
        SettingsOverlay::Actions{
            .onSoundChange = [this](bool enabled) { changeSound(enabled); },
            .onVolumeChange = [this](double volume) { changeVolume(volume); },
            .onAlwaysOnTopChange = [this](bool alwaysOnTop) { changeAlwaysOnTop(alwaysOnTop); },
            .onDismiss = [this] { closeOverlay(); }});
}

// Also reached from the overlay's own onDismiss, in which case the overlay is destroyed during a
// call it made itself.
void UISettings::closeOverlay() {
    overlay.reset();
}

void UISettings::changeSound(bool enabled) {
    // The sound manager is only told to toggle, so a call with the value already in force would
    // switch the setting the wrong way.
    if (enabled == soundManager.isSoundEnabled()) {
        return;
    }
    soundManager.toggleSound();
    saveInBackground(host, saveData.setSoundEnabled(enabled), "sound setting");
    if (onSoundChange) {
        onSoundChange(enabled);
    }
}

void UISettings::changeVolume(double volume) {
    soundManager.setVolume(volume);
    saveInBackground(host, saveData.setVolume(volume), "volume");
}

void UISettings::changeAlwaysOnTop(bool alwaysOnTop) {
    // Records the wish at once, before the host has answered; the next opening replaces it with
    // the window's real state.
    onTop = alwaysOnTop;
    saveInBackground(host, applyAndSaveAlwaysOnTop(host, saveData, alwaysOnTop),
                     "always-on-top setting");
}

}  // namespace game
