/*
 * Runs the game as one state machine fed by the host's activity events and the frame tick. The
 * tick drains or charges stamina, counts idle and walking time, and updates the scene of the
 * current state. State changes go through one setter, which tells the heroine, the layers, the
 * sound and the scene buttons. An encounter goes from a random draw through set-up, dialogue,
 * battle and saved result back to play, while an empty battery leads through a fall to the room.
 * Building must finish before the first tick, which uses parts created during it.
 */
#include "game/game_controller.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/clock/frame_clock.hpp"
#include "engine/random/random_source.hpp"
#include "game/enemy_kind.hpp"
#include "game/frame_time.hpp"
#include "game/host.hpp"
#include "game/launch_logged.hpp"
#include "game/save_data_manager.hpp"

namespace game {

namespace {

// min + floor(draw × (max − min + 1)): a whole amount between min and max inclusive.
std::int64_t amountBetween(double draw, int min, int max) {
    // For 10 to 30, a draw of 0.5 gives 10 + floor(10.5) = 20. The + 1 lets the maximum come up,
    // and the draw must stay below 1 or the result would pass it.
    return min + static_cast<std::int64_t>(std::floor(draw * (max - min + 1)));
}

}  // namespace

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
      soundManager(gameApp.audio),
      dialogueScene(gameApp),
      roomScene(gameApp, gameHost),
      shopScene(gameApp, gameHost),
      tetrisScene(gameApp, gameHost),
      uiSceneButtons(gameApp),
      uiFrame(gameApp, gameHost),
      uiSoundButtons(gameApp, gameHost, soundManager, saveData),
      uiSettings(gameApp, gameHost, soundManager, saveData),
      uiStatus(gameApp) {}

GameController::~GameController() {
    // Empty when init never reached its last step, for instance because a part threw. Otherwise
    // the listener must go, as its callback holds this controller's address.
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
    dialogueScene.setSoundManager(soundManager);
    auto dialogueReady = dialogueScene.init();
    co_await std::move(dialogueReady);
    battleScene = std::make_unique<BattleScene>(app, *heroine, soundManager);
    roomScene.setSoundManager(soundManager);
    roomScene.setSaveDataManager(saveDataManager);
    auto roomReady = roomScene.init();
    co_await std::move(roomReady);
    shopScene.setSaveDataManager(saveDataManager);
    shopScene.setSoundManager(soundManager);
    auto shopReady = shopScene.init();
    co_await std::move(shopReady);
    tetrisScene.setSaveDataManager(saveDataManager);
    tetrisScene.init();
    uiSceneButtons.init([this] { enterRoom(); }, [this] { enterShop(); });
    uiFrame.init();
    uiSoundButtons.init();
    auto settingsReady = uiSettings.init();
    co_await std::move(settingsReady);
    // The sound button shows the setting the overlay's switch has just changed.
    uiSettings.setOnSoundChange([this](bool) { uiSoundButtons.refresh(); });
    uiStatus.setSoundManager(soundManager);
    uiStatus.init();
    uiStatus.setCurrency(money);
    // Rounded down, so 99.9 shows as 99 and anything below 1 shows as 0, the same rounding that
    // exitRoom uses to refuse.
    uiStatus.setBattery(static_cast<int>(std::floor(staminaLevel)));
    roomScene.setUIStatus(uiStatus);
    // A power cell adds to the live stamina, the one that charging raises.
    roomScene.setStaminaSource([this] { return staminaLevel; });
    roomScene.setOnStaminaChange([this](double value) { staminaLevel = value; });
    roomScene.setOnTetrisStart([this] { enterTetris(); });
    soundManager.setOnVolumeChange([this](double) { roomScene.updateVolume(); });
    shopScene.setUIStatus(uiStatus);

    // The handler holds a weak pointer, since a shared one would keep the flag alive and hide the
    // controller's end. It is tested before any member is touched, and a payload that is not a
    // boolean is ignored.
    std::weak_ptr<bool> living = alive;
    auto subscribed = host.listen("activity-changed", [this, living](const HostEvent& event) {
        if (!living.expired() && event.payload.is_boolean()) {
            onActivityChanged(event.payload.get<bool>());
        }
    });
    co_await std::move(subscribed);
    // Joined last, because update dereferences the heroine and the battle scene without a null
    // check.
    tickListener = app.ticker.add([this](double delta) { update(delta); });
}

void GameController::onActivityChanged(bool active) {
    // Recorded in every state, even where the event changes nothing else, because returnToPlay
    // later reads it to choose between walking and idling.
    isUserActive = active;
    switch (currentState) {
        case GameState::DIALOGUE_SCENE:
            if (active) {
                dialogueScene.onActivity();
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
    // During the fall the state can still be ACTIVE, so a change here would reach the heroine and
    // disturb the animation that ends in the room.
    if (isStaminaDepleted) {
        return;
    }
    // Inactivity leaves IDLE_SCENE alone; going back to IDLE would restart the ten-second wait for
    // it. Activity leaves either idle state at once.
    if (active) {
        setState(GameState::ACTIVE);
    } else if (currentState != GameState::IDLE_SCENE) {
        setState(GameState::IDLE);
    }
}

void GameController::setState(GameState newState) {
    // A repeated state is dropped before the timer reset below, so repeated inactivity reports do
    // not postpone the idle scene.
    if (newState == currentState) {
        return;
    }
    if (newState == GameState::ACTIVE || newState == GameState::IDLE) {
        idleTimer = 0;
    }
    // Stored before anyone is told, so an observer that asks for the state already gets the new
    // one.
    currentState = newState;
    heroine->setState(newState);
    background.setState(newState);
    rain.setState(newState);
    powerLines.setState(newState);
    bokehLights.setState(newState);
    soundManager.setState(newState);
    uiSceneButtons.setState(newState);
    if (onStateChange) {
        onStateChange(newState);
    }
}

void GameController::enterRoom() {
    // Cleared on entry because updateStamina returns early while it is set, and the room could
    // then never recharge her. This is also where the fall ends, and where a game that starts with
    // an empty battery goes.
    isStaminaDepleted = false;
    setState(GameState::ROOM_SCENE);
    uiStatus.setCharging(true);
    roomScene.enter([this] { exitRoom(); });
    bringUIToFront();
    uiSettings.bringOverlayToFront();
}

void GameController::exitRoom() {
    // Tests the rounded value: 0.9 still counts as empty. Charging from 0 takes 9 seconds to reach
    // 1, the first level at which leaving is allowed.
    if (std::floor(staminaLevel) <= 0) {
        uiStatus.flashLowBattery();
        return;
    }
    uiStatus.setCharging(false);
    roomScene.exit();
    launch(leaveRoom());
}

engine::Task<void> GameController::leaveRoom() {
    // Play resumes only after the write has ended. A failed write is logged inside saveOrLog, so
    // it does not keep the player in the room.
    auto saved = saveOrLog(saveDataManager.setStamina(staminaLevel), "stamina");
    co_await std::move(saved);
    returnToPlay();
}

void GameController::enterShop() {
    if (isStaminaDepleted) {
        uiStatus.flashLowBattery();
        return;
    }
    setState(GameState::SHOP_SCENE);
    shopScene.enter([this] { exitShop(); });
    bringUIToFront();
    // The order decides what lies on top: the shop's dialogue has to rise above the controls just
    // raised, and an open settings overlay above both.
    shopScene.bringDialogueToFront();
    uiSettings.bringOverlayToFront();
}

void GameController::exitShop() {
    shopScene.exit();
    returnToPlay();
}

void GameController::enterTetris() {
    tetrisScene.enter([this] { exitTetris(); });
    bringUIToFront();
    uiSettings.bringOverlayToFront();
}

void GameController::exitTetris() {
    tetrisScene.exit();
}

// Only the room charges and only walking drains; other states leave the level alone here. One
// percent takes 900 / 100 = 9 seconds to gain and 10800 / 100 = 108 seconds to lose.
void GameController::updateStamina(double seconds) {
    if (isStaminaDepleted) {
        return;
    }
    if (currentState == GameState::ROOM_SCENE) {
        staminaLevel = std::min(100.0, staminaLevel + seconds * 100 / STAMINA_RECHARGE_SECONDS);
        uiStatus.setBattery(static_cast<int>(std::floor(staminaLevel)));
    } else if (currentState == GameState::ACTIVE) {
        staminaLevel = std::max(0.0, staminaLevel - seconds * 100 / STAMINA_DRAIN_SECONDS);
        uiStatus.setBattery(static_cast<int>(std::floor(staminaLevel)));
        // The clamp above stops the level at exactly 0, and the flag set by the handler keeps
        // later ticks from starting the fall again.
        if (staminaLevel <= 0) {
            handleStaminaDepleted();
        }
    }
}

void GameController::handleStaminaDepleted() {
    // While this is set, draining, the encounter timer, activity changes and the shop are all held
    // back. Entering the room clears it.
    isStaminaDepleted = true;
    // The game's own state stays as it is during the fall: the street stops scrolling, and she
    // shows and falls once.
    background.setState(GameState::IDLE);
    heroine->setState(GameState::ACTIVE);
    heroine->setAnimation("down", false, [this] { enterRoom(); });
}

void GameController::update(double delta) {
    // A delta of 60 makes one second, so a delta of 1 is a sixtieth of a second.
    const double seconds = delta / 60;
    // Done once, on the first tick: a saved level below 1 opens the room straight away, and the
    // rest of that tick is skipped.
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
        if (hasReached(idleTimer, IDLE_SCENE_DELAY)) {
            setState(GameState::IDLE_SCENE);
        }
    }
    // The flag is tested again because updateStamina may have set it in this same tick. The timer
    // is not reset by a change of state, so 6 seconds of walking, a pause and 4 more seconds add
    // up to one interval.
    if (currentState == GameState::ACTIVE && !isStaminaDepleted) {
        battleTimer += seconds;
        if (hasReached(battleTimer, BATTLE_INTERVAL)) {
            // Reset before the draw, so a miss waits a full interval again. With a chance of 0.4
            // every 10 seconds, an encounter comes after 25 seconds of walking on average.
            battleTimer = 0;
            if (app.random.next() < BATTLE_CHANCE) {
                startDialogueAndBattle();
            }
        }
    }
    if (currentState == GameState::DIALOGUE_SCENE) {
        dialogueScene.update(delta);
        // The waiting enemy keeps idling.
        battleScene->update(delta);
    } else if (currentState == GameState::BATTLE_SCENE) {
        battleScene->update(delta);
    } else if (currentState == GameState::ROOM_SCENE) {
        roomScene.update(delta);
    } else if (currentState == GameState::SHOP_SCENE) {
        shopScene.update(delta);
    }
    // Asked apart from the chain above, so the mini-game runs along with the room beneath it.
    if (tetrisScene.isActive()) {
        tetrisScene.update(delta);
    }
    background.update(delta);
    heroine->update(delta);
    rain.update(delta);
    powerLines.update(delta);
    bokehLights.update(delta);
    uiStatus.update(delta);
}

void GameController::bringUIToFront() {
    // Each call lifts its part over the one before, which leaves the status display on top of the
    // four.
    uiFrame.bringToFront();
    uiSoundButtons.bringToFront();
    uiSettings.bringToFront();
    uiStatus.bringToFront();
}

int GameController::selectRandomEnemy() {
    int total = 0;
    for (const EnemyKind& kind : ENEMY_TABLE) {
        total += kind.spawnWeight;
    }
    // The weights add up to 100, so a draw of 0.5 gives 50: less 35 leaves 15, less 28 leaves -13,
    // and kind 2 is chosen.
    double r = app.random.next() * total;
    for (int id = 1; id <= static_cast<int>(ENEMY_TABLE.size()); ++id) {
        r -= enemyKind(id).spawnWeight;
        if (r <= 0) {
            return id;
        }
    }
    // Reached only if r is still positive after every weight, which a draw of at most 1 does not
    // cause.
    return 1;
}

void GameController::startDialogueAndBattle() {
    launch(runEncounter());
}

engine::Task<void> GameController::runEncounter() {
    // Kept in a member because applyBattleResult looks up the rewards and penalties by it long
    // after this step has ended.
    pendingEnemyId = selectRandomEnemy();
    const EnemyKind& kind = enemyKind(pendingEnemyId);
    // Stays false when either wait throws, so both failures share the clean-up after the catch
    // block.
    bool started = false;
    try {
        auto setUp = battleScene->setupBattle(pendingEnemyId, kind.loseChance);
        co_await std::move(setUp);
        // The enemy and the heroine came up over an open settings overlay.
        uiSettings.bringOverlayToFront();
        // The player went to the room or the shop, or the heroine collapsed, while the fight
        // was loading: that encounter no longer fits.
        if (!encounterStillWanted()) {
            // Only the fight is removed. The state is left alone, unlike in dropEncounter, since
            // the player may now be in the room or the shop.
            battleScene->cancelBattle();
            if (isStaminaDepleted) {
                // Setting her up for the fight replaced her fall; she falls again and still
                // ends in the room.
                handleStaminaDepleted();
            }
            co_return;
        }
        if (encounterObserver.onFightSetUp) {
            encounterObserver.onFightSetUp(pendingEnemyId);
        }
        // Set before the dialogue opens, so that ticks during the wait already update the dialogue
        // and the enemy.
        setState(GameState::DIALOGUE_SCENE);
        auto opened =
            dialogueScene.startDialogue(pendingEnemyId, isUserActive, [this] { startBattle(); });
        co_await std::move(opened);
        // So did the dialogue box.
        uiSettings.bringOverlayToFront();
        started = true;
    } catch (const std::exception& error) {
        host.log(std::string("An encounter could not start: ") + error.what());
    }
    if (!started) {
        dropEncounter();
    }
}

bool GameController::encounterStillWanted() const {
    // Idling is accepted because the user may simply have stopped typing while the fight loaded. A
    // dialogue or battle already under way is not.
    return !isStaminaDepleted &&
           (currentState == GameState::ACTIVE || currentState == GameState::IDLE ||
            currentState == GameState::IDLE_SCENE);
}

void GameController::dropEncounter() {
    // Nothing of a half-built fight stays on the street.
    battleScene->cancelBattle();
    // The next draw is a full interval of walking away, so a failing encounter is not retried at
    // once.
    battleTimer = 0;
    setState(GameState::IDLE);
}

void GameController::startBattle() {
    // Launched as its own step because applying the result waits for two writes. The state stays
    // BATTLE_SCENE until finishBattle.
    battleScene->startBattle([this](bool won) { launch(applyBattleResult(won)); });
    setState(GameState::BATTLE_SCENE);
}

engine::Task<void> GameController::applyBattleResult(bool won) {
    // Purchases since the last result changed the saved balance, not ours.
    money = saveDataManager.getData().currency;
    const EnemyKind& kind = enemyKind(pendingEnemyId);
    std::int64_t change = 0;
    if (won) {
        staminaLevel = std::max(0.0, staminaLevel - WIN_STAMINA_COST);
        // A win takes two draws, the first for whether it is a jackpot and the second for the
        // amount within the chosen range.
        const bool jackpot = app.random.next() < kind.jackpotChance;
        const double draw = app.random.next();
        change = jackpot ? amountBetween(draw, kind.jackpotMin, kind.jackpotMax)
                         : amountBetween(draw, kind.rewardMin, kind.rewardMax);
        money += change;
    } else {
        staminaLevel = std::max(0.0, staminaLevel - LOSE_STAMINA_COST);
        const std::int64_t penalty =
            amountBetween(app.random.next(), kind.penaltyMin, kind.penaltyMax);
        // The balance stops at 0 and the change is what was really taken: with 5 left and a
        // penalty of 12, it is -5, the figure the display animates.
        const std::int64_t balance = std::max<std::int64_t>(0, money - penalty);
        change = balance - money;
        money = balance;
    }
    uiStatus.setBattery(static_cast<int>(std::floor(staminaLevel)));
    auto staminaSaved = saveOrLog(saveDataManager.setStamina(staminaLevel), "stamina");
    co_await std::move(staminaSaved);
    auto currencySaved = saveOrLog(saveDataManager.setCurrency(money), "currency");
    co_await std::move(currencySaved);
    if (encounterObserver.onResultApplied) {
        encounterObserver.onResultApplied(won, change);
    }
    // Play resumes from the callback of the money animation, not from here.
    uiStatus.animateCurrencyChange(change, [this] { finishBattle(); });
}

void GameController::finishBattle() {
    // Comes before the fall below, which sets the heroine's state and animation anew.
    battleScene->resetCharacter();
    // Tests the exact level: with 1.5 left a loss costs 2 and she falls, while 0.5 left returns to
    // play although the display shows 0.
    if (staminaLevel <= 0 && !isStaminaDepleted) {
        handleStaminaDepleted();
        return;
    }
    battleTimer = 0;
    returnToPlay();
}

void GameController::returnToPlay() {
    setState(isUserActive ? GameState::ACTIVE : GameState::IDLE);
}

// Both arguments are taken by value so that the coroutine owns them across the wait, whatever
// becomes of the caller's copies.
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
    launchLogged(host, std::move(task), "Game step failed");
}

}  // namespace game
