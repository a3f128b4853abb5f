#pragma once

#include <functional>
#include <memory>

#include "game/ui/slider_row.hpp"
#include "game/ui/switch_row.hpp"

namespace engine {
class Container;
class Stage;
}  // namespace engine

namespace game {

// The settings page over the whole window: a dim background that closes it when pressed, the
// title, and the SOUND, VOLUME and ON TOP rows. It is added on top of the stage when made and
// taken off, with everything in it, when destroyed.
class SettingsOverlay {
public:
    struct Values {
        bool soundEnabled;
        double volume;
        bool alwaysOnTop;
    };
    struct Actions {
        SwitchRow::Change onSoundChange;
        SliderRow::Change onVolumeChange;
        SwitchRow::Change onAlwaysOnTopChange;
        // A press on the dim background, which takes every press no row takes.
        std::function<void()> onDismiss;
    };

    static constexpr double CONTENT_X = 20;
    static constexpr double CONTENT_Y = 25;

    SettingsOverlay(engine::Stage& stage, const Values& initial, Actions actions);
    ~SettingsOverlay();
    SettingsOverlay(const SettingsOverlay&) = delete;
    SettingsOverlay& operator=(const SettingsOverlay&) = delete;

    // What the rows show.
    Values values() const;
    // Moves the whole page to the top of the stage.
    void bringToFront();

private:
    engine::Container* container = nullptr;
    std::unique_ptr<SwitchRow> soundRow;
    std::unique_ptr<SliderRow> volumeRow;
    std::unique_ptr<SwitchRow> onTopRow;
};

}  // namespace game
