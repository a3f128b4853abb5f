#pragma once

#include <functional>
#include <string>

#include "engine/async/task.hpp"
#include "game/game_options.hpp"

namespace engine {
struct App;
class Container;
}  // namespace engine

namespace game {

class Host;

// The title: the cover with the game's name, the SOUND choice, START and the close button.
// Shown once per run and destroyed when play begins.
class TitleScreen {
public:
    using StartAction = std::function<void(GameOptions)>;

    TitleScreen(engine::App& app, Host& host, bool soundChecked = true);
    ~TitleScreen();
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;

    // Loads the cover, builds the layout and appends it to the stage; fails when the cover
    // cannot be loaded.
    engine::Task<void> init();
    void onStart(StartAction action);
    // Removes the title from the stage; the cover stays cached.
    void destroy();

    // The SOUND choice as it stands; saved only by START.
    bool soundChecked() const { return soundChecked_; }

    static constexpr const char* COVER_PATH = "./assets/background/cover.png";

private:
    void createCloseButton();
    void createTitle();
    void createCheckbox(std::string label, double y, bool initial,
                        std::function<void(bool)> onChange);
    void createStartButton();

    engine::App& app;
    Host& host;
    bool soundChecked_;
    StartAction onStartCallback;
    engine::Container* container = nullptr;
};

}  // namespace game
