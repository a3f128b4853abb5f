#pragma once

#include <functional>
#include <memory>

#include "engine/async/task.hpp"
#include "game/ui/settings_overlay.hpp"

namespace engine {
struct App;
class Container;
}  // namespace engine

namespace game {

class Host;
class SaveDataManager;
class SoundManager;

// The settings icon in the bottom-left corner and the overlay it opens and closes. The overlay
// is built anew at every opening, once the host has said whether the window is on top, so it
// always shows fresh values; each change is applied and saved when it is made.
class UISettings {
public:
    using SoundChange = std::function<void(bool)>;

    UISettings(engine::App& app, Host& host, SoundManager& soundManager, SaveDataManager& saveData);
    ~UISettings();
    UISettings(const UISettings&) = delete;
    UISettings& operator=(const UISettings&) = delete;

    // Puts the window on top first when that was saved, then adds the icon on top of the stage.
    engine::Task<void> init();
    // Moves the icon to the top of the stage; an open overlay stays where it is.
    void bringToFront();
    // Moves an open overlay back to the top of the stage, over whatever came up since.
    void bringOverlayToFront();
    // Told after the SOUND switch has changed the setting.
    void setOnSoundChange(SoundChange listener) { onSoundChange = std::move(listener); }

    bool isOverlayOpen() const { return overlay != nullptr; }
    // What the open overlay's rows show; only while it is open.
    SettingsOverlay::Values overlayValues() const { return overlay->values(); }
    bool alwaysOnTop() const { return onTop; }

private:
    void pressIcon();
    engine::Task<void> openOverlay(std::weak_ptr<bool> living);
    void closeOverlay();
    void changeSound(bool enabled);
    void changeVolume(double volume);
    void changeAlwaysOnTop(bool alwaysOnTop);

    engine::App& app;
    Host& host;
    SoundManager& soundManager;
    SaveDataManager& saveData;
    engine::Container* container = nullptr;
    std::unique_ptr<SettingsOverlay> overlay;
    // Set while the host's answer for a new overlay is awaited, so that a second press then
    // cannot build a second overlay.
    bool opening = false;
    bool onTop;
    SoundChange onSoundChange;
    // Expires with the control, so that an answer arriving after its end is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
