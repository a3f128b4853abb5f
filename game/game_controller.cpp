#include "game/game_controller.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app.hpp"
#include "engine/clock/frame_clock.hpp"
#include "game/host.hpp"
#include "game/save_data_manager.hpp"

namespace game {

GameController::GameController(engine::App& gameApp, Host& gameHost, SaveDataManager& saveData)
    : app(gameApp),
      host(gameHost),
      saveDataManager(saveData),
      staminaLevel(saveData.getData().stamina),
      money(saveData.getData().currency),
      background(gameApp),
      rain(gameApp),
      powerLines(gameApp),
      bokehLights(gameApp),
      soundManager(gameApp.audio) {}

GameController::~GameController() {
    if (tickListener) {
        app.ticker.remove(*tickListener);
    }
}

engine::Task<void> GameController::init(GameOptions options) {
    // Build order is draw order, bottom first.
    auto backgroundReady = background.init();
    co_await std::move(backgroundReady);
    heroine = std::make_unique<Character>(app);
    auto heroineReady = heroine->init();
    co_await std::move(heroineReady);
    rain.init();
    powerLines.init();
    bokehLights.init();
    auto soundReady = soundManager.init(options.soundEnabled, saveDataManager.getData().volume);
    co_await std::move(soundReady);
    // FIXME: then the dialogue box, the battle, the room, the shop, the mini-game, the scene
    // buttons, the close button, the sound button, the settings icon and the status display,
    // as each is built.

    std::weak_ptr<bool> living = alive;
    auto subscribed = host.listen("activity-changed", [this, living](const HostEvent& event) {
        if (!living.expired() && event.payload.is_boolean()) {
            onActivityChanged(event.payload.get<bool>());
        }
    });
    co_await std::move(subscribed);
    tickListener = app.ticker.add([this](double delta) { update(delta); });
}

void GameController::onActivityChanged(bool active) {
    isUserActive = active;
    switch (currentState) {
        // FIXME: in "DIALOGUE_SCENE" typing advances the exchange, once encounters exist.
        case GameState::DIALOGUE_SCENE:
        case GameState::BATTLE_SCENE:
        case GameState::ROOM_SCENE:
        case GameState::SHOP_SCENE:
            return;
        case GameState::IDLE:
        case GameState::ACTIVE:
        case GameState::IDLE_SCENE:
            break;
    }
    if (isStaminaDepleted) {
        return;
    }
    if (active) {
        setState(GameState::ACTIVE);
    } else if (currentState != GameState::IDLE_SCENE) {
        setState(GameState::IDLE);
    }
}

void GameController::setState(GameState newState) {
    if (newState == currentState) {
        return;
    }
    if (newState == GameState::ACTIVE || newState == GameState::IDLE) {
        idleTimer = 0;
    }
    currentState = newState;
    heroine->setState(newState);
    background.setState(newState);
    rain.setState(newState);
    powerLines.setState(newState);
    bokehLights.setState(newState);
    soundManager.setState(newState);
    if (onStateChange) {
        onStateChange(newState);
    }
}

void GameController::enterRoom() {
    isStaminaDepleted = false;
    setState(GameState::ROOM_SCENE);
}

void GameController::exitRoom() {
    // FIXME: the status display flashes its low battery here once it exists.
    if (std::floor(staminaLevel) <= 0) {
        return;
    }
    launch(leaveRoom());
}

engine::Task<void> GameController::leaveRoom() {
    auto saved = saveOrLog(saveDataManager.setStamina(staminaLevel), "stamina");
    co_await std::move(saved);
    returnToPlay();
}

void GameController::updateStamina(double seconds) {
    if (isStaminaDepleted) {
        return;
    }
    if (currentState == GameState::ROOM_SCENE) {
        staminaLevel = std::min(100.0, staminaLevel + seconds * 100 / STAMINA_RECHARGE_SECONDS);
    } else if (currentState == GameState::ACTIVE) {
        staminaLevel = std::max(0.0, staminaLevel - seconds * 100 / STAMINA_DRAIN_SECONDS);
        if (staminaLevel <= 0) {
            handleStaminaDepleted();
        }
    }
}

void GameController::handleStaminaDepleted() {
    isStaminaDepleted = true;
    // The game's own state stays as it is during the fall: the street stops scrolling, and she
    // shows and falls once.
    background.setState(GameState::IDLE);
    heroine->setState(GameState::ACTIVE);
    heroine->setAnimation("down", false, [this] { enterRoom(); });
}

void GameController::update(double delta) {
    const double seconds = delta / 60;
    if (!hasCheckedInitialStamina) {
        hasCheckedInitialStamina = true;
        if (std::floor(staminaLevel) <= 0) {
            enterRoom();
            return;
        }
    }
    updateStamina(seconds);
    if (currentState == GameState::IDLE) {
        idleTimer += seconds;
        if (idleTimer >= IDLE_SCENE_DELAY) {
            setState(GameState::IDLE_SCENE);
        }
    }
    // FIXME: the encounter draw of every ten seconds of typing joins here with the battle.
    background.update(delta);
    heroine->update(delta);
    rain.update(delta);
    powerLines.update(delta);
    bokehLights.update(delta);
}

void GameController::returnToPlay() {
    setState(isUserActive ? GameState::ACTIVE : GameState::IDLE);
}

engine::Task<void> GameController::saveOrLog(engine::Task<void> write, std::string what) {
    // The record in memory already holds the value; a store that cannot take it must not
    // stop the game, and the next write of the key carries the value anyway.
    try {
        co_await std::move(write);
    } catch (const std::exception& error) {
        host.log("Could not save the " + what + ": " + error.what());
    }
}

void GameController::launch(engine::Task<void> task) {
    engine::spawn(host.executor(), std::move(task), [this](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            host.log(std::string("Game step failed: ") + error.what());
        } catch (...) {
            host.log("Game step failed");
        }
    });
}

}  // namespace game
