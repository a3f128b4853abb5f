#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/async/task.hpp"
#include "game/title_screen.hpp"

namespace engine {
struct App;
class AssetLoader;
}  // namespace engine

namespace game {

class GameController;
class Host;
class SaveDataManager;
class UpdateRoutine;

// The game half's entry point: makes the window draggable, reads the save data, shows the
// title and, on START, hands over to the game controller and starts the update checks. Lives for
// the whole run and owns the save data manager, the title while it is shown, and the controller
// and the update routine once play begins.
class Startup {
public:
    Startup(engine::App& app, Host& host);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Registers the game's pixel face from the content with the engine's font library; false
    // when the content lacks it or it is not a font. Text then falls back to a system face.
    static bool registerPixelFont(const engine::AssetLoader& assets);

    // Registers the pixel face, then runs the start-up steps up to the shown title. A failure is
    // logged through the host and ends the start-up where it stands; the task itself never fails.
    engine::Task<void> run();

    // Called with the controller as soon as START has built it, before its init: the place
    // to observe play from the outside (state changes for the runner's log or the host's).
    void onControllerCreated(std::function<void(GameController&)> observer) {
        controllerCreated = std::move(observer);
    }

    // Null until run() has created it.
    SaveDataManager* saveData() const { return saveDataManager.get(); }
    // Null until START has built the controller; its init may still be running.
    GameController* controller() const { return gameController.get(); }
    // Set once the controller's init has completed.
    bool playing() const { return isPlaying; }

private:
    engine::Task<void> showTitle();
    void installDragRule();
    engine::Task<void> start(GameOptions options);
    // Logs why start-up or play stopped; nothing further happens.
    void fail(const std::string& what, const std::exception_ptr& error);

    engine::App& app;
    Host& host;
    std::unique_ptr<SaveDataManager> saveDataManager;
    std::unique_ptr<TitleScreen> title;
    std::unique_ptr<GameController> gameController;
    std::unique_ptr<UpdateRoutine> updates;
    std::function<void(GameController&)> controllerCreated;
    bool started = false;
    bool isPlaying = false;
};

}  // namespace game
