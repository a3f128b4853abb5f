#include "game/startup.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/scene/font_library.hpp"
#include "engine/scene/pointer_router.hpp"
#include "game/game_controller.hpp"
#include "game/host.hpp"
#include "game/launch_logged.hpp"
#include "game/pixel_font.hpp"
#include "game/save_data_manager.hpp"
#include "game/update_routine.hpp"

namespace game {

Startup::Startup(engine::App& gameApp, Host& gameHost) : app(gameApp), host(gameHost) {}

// Out of line: the members' classes are complete here.
Startup::~Startup() = default;

bool Startup::registerPixelFont(const engine::AssetLoader& assets) {
    auto bytes = assets.file(PIXEL_FONT_PATH);
    return bytes &&
           engine::FontLibrary::shared().registerFace(PIXEL_FONT_FAMILY, std::move(*bytes));
}

engine::Task<void> Startup::run() {
    // Before any text is made: text measures itself with the face it finds at creation.
    if (!registerPixelFont(app.assets)) {
        host.log(std::string("cannot load the pixel font ") + PIXEL_FONT_PATH +
                 "; text is set in a system face");
    }
    installDragRule();
    try {
        co_await showTitle();
    } catch (...) {
        fail("start-up stopped", std::current_exception());
    }
}

engine::Task<void> Startup::showTitle() {
    // The save file is read before anything is shown.
    saveDataManager = std::make_unique<SaveDataManager>(host);
    auto loading = saveDataManager->init();
    const SaveData saved = co_await std::move(loading);
    title = std::make_unique<TitleScreen>(app, host, saved.soundEnabled);
    co_await title->init();
    title->onStart([this](GameOptions options) {
        // Presses made while the first one is still saving the choice change nothing.
        if (started) {
            return;
        }
        started = true;
        engine::spawn(host.executor(), start(options),
                      [this](std::exception_ptr error) { fail("cannot start play", error); });
    });
}

void Startup::installDragRule() {
    // In force for the whole run: a primary press that no control takes moves the window.
    app.pointer.setSurfacePressListener([this](const engine::PointerEvent& event, bool taken) {
        if (event.buttons == engine::PointerEvent::PRIMARY && !taken) {
            engine::spawn(host.executor(), host.startDragging(), [this](std::exception_ptr error) {
                fail("cannot drag the window", error);
            });
        }
    });
}

engine::Task<void> Startup::start(GameOptions options) {
    std::exception_ptr refused;
    try {
        auto saving = saveDataManager->setSoundEnabled(options.soundEnabled);
        co_await std::move(saving);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        // The title stays, and the next START tries again.
        fail("cannot save the sound choice", refused);
        started = false;
        co_return;
    }
    title.reset();
    gameController = std::make_unique<GameController>(app, host, *saveDataManager);
    if (controllerCreated) {
        controllerCreated(*gameController);
    }
    co_await gameController->init(options);
    isPlaying = true;
    updates = std::make_unique<UpdateRoutine>(host, app.timers);
    updates->start();
}

void Startup::fail(const std::string& what, const std::exception_ptr& error) {
    host.log(what + ": " + describeFailure(error));
}

}  // namespace game
