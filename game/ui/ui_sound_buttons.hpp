#pragma once

namespace engine {
struct App;
class Container;
class Shape;
class Text;
}  // namespace engine

namespace game {

class Host;
class SaveDataManager;
class SoundManager;

// The "S" button in the bottom-right corner: a press switches sound on or off, redraws the
// button red or grey for the new setting, and saves it.
class UISoundButtons {
public:
    UISoundButtons(engine::App& app, Host& host, SoundManager& soundManager,
                   SaveDataManager& saveData);
    UISoundButtons(const UISoundButtons&) = delete;
    UISoundButtons& operator=(const UISoundButtons&) = delete;

    // Builds the button with the look of the current setting, on top of the stage.
    void init();
    void bringToFront();
    // Redraws the button for the sound manager's setting, after a change made elsewhere.
    void refresh();

private:
    void toggle();

    engine::App& app;
    Host& host;
    SoundManager& soundManager;
    SaveDataManager& saveData;
    engine::Container* container = nullptr;
    engine::Shape* bg = nullptr;
    engine::Text* label = nullptr;
};

}  // namespace game
