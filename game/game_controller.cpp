#include "game/game_controller.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/clock/frame_clock.hpp"
#include "engine/random/random_source.hpp"
#include "game/enemy_kind.hpp"
#include "game/host.hpp"
#include "game/save_data_manager.hpp"

namespace game {

namespace {

// min + floor(draw × (max − min + 1)): a whole amount between min and max inclusive.
std::int64_t amountBetween(double draw, int min, int max) {
    return min + static_cast<std::int64_t>(std::floor(draw * (max - min + 1)));
}

}  // namespace

GameController::GameController(engine::App& gameApp, Host& gameHost, SaveDataManager& saveData)
    : app(gameApp),
      host(gameHost),
      saveDataManager(saveData),
      staminaLevel(saveData.getData().stamina),
      money(saveData.getData().currency) {}

GameController::~GameController() {
    if (tickListener) {
        app.ticker.remove(*tickListener);
    }
}

engine::Task<void> GameController::init(GameOptions options) {
    // Build order is draw order, bottom first. Parts that are not part of the game yet keep
    // their place in this sequence for when they land.
    // FIXME: the street background is built here once the ambient layers exist.
    heroine = std::make_unique<Character>(app);
    auto heroineReady = heroine->init();
    co_await std::move(heroineReady);
    // FIXME: rain, power lines and bokeh lights follow here once the ambient layers exist; then
    // the sound manager, started with `options.soundEnabled` and the saved volume.
    static_cast<void>(options);
    // FIXME: then the dialogue box, the battle (with the heroine and the sound manager), the
    // room, the shop, the mini-game, the scene buttons (`enterRoom`, `enterShop`), the close
    // button, the sound button, the settings icon and the status display (shown `money` and
    // the battery), each as it lands; then the status display handed to the shop and the room,
    // the room's callbacks (a power cell replaces `staminaLevel`, the PC calls `enterTetris`)
    // and the sound manager's volume callback to the room.

    std::weak_ptr<bool> living = alive;
    auto subscribed = host.listen("activity-changed", [this, living](const HostEvent& event) {
        if (!living.expired() && event.payload.is_boolean()) {
            onActivityChanged(event.payload.get<bool>());
        }
    });
    co_await std::move(subscribed);
    tickListener = app.ticker.add([this](double delta) { update(delta); });
}

void GameController::adoptParts(GameParts replacements) {
    const auto adopt = [](auto& part, auto& replacement) {
        if (replacement) {
            part = std::move(replacement);
        }
    };
    adopt(parts.background, replacements.background);
    adopt(parts.rain, replacements.rain);
    adopt(parts.powerLines, replacements.powerLines);
    adopt(parts.bokehLights, replacements.bokehLights);
    adopt(parts.soundManager, replacements.soundManager);
    adopt(parts.dialogueScene, replacements.dialogueScene);
    adopt(parts.battleScene, replacements.battleScene);
    adopt(parts.roomScene, replacements.roomScene);
    adopt(parts.shopScene, replacements.shopScene);
    adopt(parts.tetrisScene, replacements.tetrisScene);
    adopt(parts.uiSceneButtons, replacements.uiSceneButtons);
    adopt(parts.uiFrame, replacements.uiFrame);
    adopt(parts.uiSoundButtons, replacements.uiSoundButtons);
    adopt(parts.uiSettings, replacements.uiSettings);
    if (replacements.uiStatus) {
        parts.uiStatus = std::move(replacements.uiStatus);
        // A new display starts from what the controller holds, as the built one does.
        parts.uiStatus->setCurrency(money);
        showBattery();
    }
}

void GameController::onActivityChanged(bool active) {
    isUserActive = active;
    switch (currentState) {
        case GameState::DIALOGUE_SCENE:
            if (active && parts.dialogueScene) {
                parts.dialogueScene->onActivity();
            }
            return;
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
    tellFollowers(newState);
    if (onStateChange) {
        onStateChange(newState);
    }
}

void GameController::tellFollowers(GameState newState) {
    if (heroine) {
        heroine->setState(newState);
    }
    const std::initializer_list<StateFollower*> followers = {
        parts.background.get(),  parts.rain.get(),         parts.powerLines.get(),
        parts.bokehLights.get(), parts.soundManager.get(), parts.uiSceneButtons.get()};
    for (StateFollower* follower : followers) {
        if (follower) {
            follower->setState(newState);
        }
    }
}

void GameController::bringUIToFront() {
    const std::initializer_list<FrontControl*> controls = {
        parts.uiFrame.get(), parts.uiSoundButtons.get(), parts.uiSettings.get(),
        parts.uiStatus.get()};
    for (FrontControl* control : controls) {
        if (control) {
            control->bringToFront();
        }
    }
}

void GameController::enterRoom() {
    isStaminaDepleted = false;
    setState(GameState::ROOM_SCENE);
    if (parts.uiStatus) {
        parts.uiStatus->setCharging(true);
    }
    if (parts.roomScene) {
        parts.roomScene->enter([this] { exitRoom(); });
    }
    bringUIToFront();
}

void GameController::exitRoom() {
    if (std::floor(staminaLevel) <= 0) {
        if (parts.uiStatus) {
            parts.uiStatus->flashLowBattery();
        }
        return;
    }
    launch(leaveRoom());
}

engine::Task<void> GameController::leaveRoom() {
    if (parts.uiStatus) {
        parts.uiStatus->setCharging(false);
    }
    if (parts.roomScene) {
        parts.roomScene->exit();
    }
    auto saved = saveOrLog(saveDataManager.setStamina(staminaLevel), "stamina");
    co_await std::move(saved);
    returnToPlay();
}

void GameController::enterShop() {
    // A collapsing heroine goes to her room, not shopping: the fall must end in the room.
    if (isStaminaDepleted) {
        return;
    }
    setState(GameState::SHOP_SCENE);
    if (parts.shopScene) {
        parts.shopScene->enter([this] { exitShop(); });
    }
    bringUIToFront();
    if (parts.shopScene) {
        parts.shopScene->bringDialogueToFront();
    }
}

void GameController::exitShop() {
    if (parts.shopScene) {
        parts.shopScene->exit();
    }
    returnToPlay();
}

void GameController::enterTetris() {
    if (parts.tetrisScene) {
        parts.tetrisScene->enter([this] { exitTetris(); });
    }
    bringUIToFront();
}

void GameController::exitTetris() {
    if (parts.tetrisScene) {
        parts.tetrisScene->exit();
    }
}

int GameController::selectRandomEnemy() {
    int total = 0;
    for (const EnemyKind& kind : ENEMY_TABLE) {
        total += kind.spawnWeight;
    }
    double r = app.random.next() * total;
    for (int id = 1; id <= static_cast<int>(ENEMY_TABLE.size()); ++id) {
        r -= enemyKind(id).spawnWeight;
        if (r <= 0) {
            return id;
        }
    }
    return 1;
}

void GameController::startDialogueAndBattle() {
    launch(runEncounter());
}

engine::Task<void> GameController::runEncounter() {
    pendingEnemyId = selectRandomEnemy();
    const EnemyKind& kind = enemyKind(pendingEnemyId);
    bool started = false;
    try {
        if (!parts.battleScene) {
            throw std::runtime_error("there is no battle to fight in");
        }
        auto setUp = parts.battleScene->setupBattle(pendingEnemyId, kind.loseChance);
        co_await std::move(setUp);
        // The player went to the room or the shop, or the heroine collapsed, while the fight
        // was loading: that encounter no longer fits.
        if (!encounterStillWanted()) {
            parts.battleScene->cancelBattle();
            co_return;
        }
        setState(GameState::DIALOGUE_SCENE);
        if (!parts.dialogueScene) {
            throw std::runtime_error("there is no dialogue to open with");
        }
        auto opened = parts.dialogueScene->startDialogue(pendingEnemyId, isUserActive,
                                                         [this] { startBattle(); });
        co_await std::move(opened);
        started = true;
    } catch (const std::exception& error) {
        host.log(std::string("An encounter could not start: ") + error.what());
    }
    if (!started) {
        dropEncounter();
    }
}

bool GameController::encounterStillWanted() const {
    return !isStaminaDepleted &&
           (currentState == GameState::ACTIVE || currentState == GameState::IDLE ||
            currentState == GameState::IDLE_SCENE);
}

void GameController::dropEncounter() {
    // Nothing of a half-built fight stays on the street.
    if (parts.battleScene) {
        parts.battleScene->cancelBattle();
    }
    battleTimer = 0;
    setState(GameState::IDLE);
}

void GameController::startBattle() {
    if (parts.battleScene) {
        parts.battleScene->startBattle([this](bool won) { launch(applyBattleResult(won)); });
    }
    setState(GameState::BATTLE_SCENE);
}

engine::Task<void> GameController::applyBattleResult(bool won) {
    // Purchases since the last result changed the saved balance, not ours.
    money = saveDataManager.getData().currency;
    const EnemyKind& kind = enemyKind(pendingEnemyId);
    std::int64_t change = 0;
    if (won) {
        staminaLevel = std::max(0.0, staminaLevel - WIN_STAMINA_COST);
        const bool jackpot = app.random.next() < kind.jackpotChance;
        const double draw = app.random.next();
        change = jackpot ? amountBetween(draw, kind.jackpotMin, kind.jackpotMax)
                         : amountBetween(draw, kind.rewardMin, kind.rewardMax);
        money += change;
    } else {
        staminaLevel = std::max(0.0, staminaLevel - LOSE_STAMINA_COST);
        const std::int64_t penalty =
            amountBetween(app.random.next(), kind.penaltyMin, kind.penaltyMax);
        const std::int64_t balance = std::max<std::int64_t>(0, money - penalty);
        change = balance - money;
        money = balance;
    }
    showBattery();
    auto staminaSaved = saveOrLog(saveDataManager.setStamina(staminaLevel), "stamina");
    co_await std::move(staminaSaved);
    auto currencySaved = saveOrLog(saveDataManager.setCurrency(money), "currency");
    co_await std::move(currencySaved);
    if (parts.uiStatus) {
        parts.uiStatus->animateCurrencyChange(change, [this] { finishBattle(); });
    } else {
        finishBattle();
    }
}

void GameController::finishBattle() {
    if (parts.battleScene) {
        parts.battleScene->resetCharacter();
    }
    if (staminaLevel <= 0 && !isStaminaDepleted) {
        handleStaminaDepleted();
        return;
    }
    battleTimer = 0;
    returnToPlay();
}

void GameController::updateStamina(double seconds) {
    if (isStaminaDepleted) {
        return;
    }
    if (currentState == GameState::ROOM_SCENE) {
        staminaLevel = std::min(100.0, staminaLevel + seconds * 100 / STAMINA_RECHARGE_SECONDS);
        showBattery();
    } else if (currentState == GameState::ACTIVE) {
        staminaLevel = std::max(0.0, staminaLevel - seconds * 100 / STAMINA_DRAIN_SECONDS);
        showBattery();
        if (staminaLevel <= 0) {
            handleStaminaDepleted();
        }
    }
}

void GameController::handleStaminaDepleted() {
    isStaminaDepleted = true;
    // The street stops scrolling; the game's own state stays as it is during the fall.
    if (parts.background) {
        parts.background->setState(GameState::IDLE);
    }
    if (heroine) {
        heroine->setState(GameState::ACTIVE);
        heroine->setAnimation("down", false, [this] { enterRoom(); });
    }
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
    if (currentState == GameState::ACTIVE && !isStaminaDepleted) {
        battleTimer += seconds;
        if (battleTimer >= BATTLE_INTERVAL) {
            battleTimer = 0;
            if (app.random.next() < BATTLE_CHANCE) {
                startDialogueAndBattle();
            }
        }
    }
    updateScenes(delta);
    updateAmbience(delta);
}

void GameController::updateScenes(double delta) {
    // Each check sees the state as the previous scene left it.
    if (currentState == GameState::DIALOGUE_SCENE) {
        if (parts.dialogueScene) {
            parts.dialogueScene->update(delta);
        }
        if (parts.battleScene) {
            parts.battleScene->update(delta);
        }
    }
    if (currentState == GameState::BATTLE_SCENE && parts.battleScene) {
        parts.battleScene->update(delta);
    }
    if (currentState == GameState::ROOM_SCENE && parts.roomScene) {
        parts.roomScene->update(delta);
    }
    if (currentState == GameState::SHOP_SCENE && parts.shopScene) {
        parts.shopScene->update(delta);
    }
    if (parts.tetrisScene && parts.tetrisScene->isActive()) {
        parts.tetrisScene->update(delta);
    }
}

void GameController::updateAmbience(double delta) {
    if (parts.background) {
        parts.background->update(delta);
    }
    if (heroine) {
        heroine->update(delta);
    }
    for (AmbientLayer* layer :
         {parts.rain.get(), parts.powerLines.get(), parts.bokehLights.get()}) {
        if (layer) {
            layer->update(delta);
        }
    }
    if (parts.uiStatus) {
        parts.uiStatus->update(delta);
    }
}

void GameController::returnToPlay() {
    setState(isUserActive ? GameState::ACTIVE : GameState::IDLE);
}

void GameController::showBattery() {
    if (parts.uiStatus) {
        parts.uiStatus->setBattery(static_cast<int>(std::floor(staminaLevel)));
    }
}

engine::Task<void> GameController::saveOrLog(engine::Task<void> write, std::string_view what) {
    // The record in memory already holds the value; a store that cannot take it must not
    // stop the game, and the next write of the key carries the value anyway.
    try {
        co_await std::move(write);
    } catch (const std::exception& error) {
        host.log(std::string("Could not save the ") + std::string(what) + ": " + error.what());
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
