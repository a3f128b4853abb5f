#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/character.hpp"
#include "game/game_options.hpp"
#include "game/game_parts.hpp"
#include "game/game_state.hpp"

namespace engine {
struct App;
}

namespace game {

class Host;
class SaveDataManager;

// The heart of the game: builds every part in draw order, runs the state machine, turns the
// host's keyboard activity into walking and idling, keeps stamina and money, draws encounters
// and applies their results, and drives everything from the frame tick. Game thread only.
class GameController {
public:
    using StateObserver = std::function<void(GameState)>;

    static constexpr double IDLE_SCENE_DELAY = 10;
    static constexpr double BATTLE_INTERVAL = 10;
    static constexpr double BATTLE_CHANCE = 0.4;
    static constexpr double STAMINA_DRAIN_SECONDS = 10800;
    static constexpr double STAMINA_RECHARGE_SECONDS = 900;
    static constexpr double WIN_STAMINA_COST = 1;
    static constexpr double LOSE_STAMINA_COST = 2;

    // Takes stamina and money from the save data, which must already be loaded.
    GameController(engine::App& app, Host& host, SaveDataManager& saveDataManager);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Builds the parts in draw order, listens to "activity-changed" and joins the frame tick.
    // Throws when a part cannot be built; the game then does not start.
    engine::Task<void> init(GameOptions options);

    // Puts the given parts in place of the built ones (tests, the headless runner); parts left
    // empty in `replacements` stay as they are.
    void adoptParts(GameParts replacements);
    // Called after every change of state, once the parts have been told.
    void setOnStateChange(StateObserver observer) { onStateChange = std::move(observer); }

    GameState state() const { return currentState; }
    double stamina() const { return staminaLevel; }
    std::int64_t currency() const { return money; }
    // Null before `init` has built her.
    const Character* character() const { return heroine.get(); }

    void setState(GameState newState);
    void bringUIToFront();
    void enterRoom();
    void exitRoom();
    void enterShop();
    void exitShop();
    void enterTetris();
    void exitTetris();
    // An enemy kind 1 to 5, drawn by spawn weight.
    int selectRandomEnemy();
    // Sets up a fight and opens its dialogue; not waited for.
    void startDialogueAndBattle();
    // The dialogue has ended: the fight begins.
    void startBattle();
    void updateStamina(double seconds);
    void handleStaminaDepleted();
    void update(double delta);

private:
    void onActivityChanged(bool active);
    engine::Task<void> runEncounter();
    bool encounterStillWanted() const;
    void dropEncounter();
    engine::Task<void> applyBattleResult(bool won);
    void finishBattle();
    engine::Task<void> leaveRoom();
    engine::Task<void> saveOrLog(engine::Task<void> write, std::string_view what);
    // Runs a step that others do not wait for; a failure is logged.
    void launch(engine::Task<void> task);
    void returnToPlay();
    void showBattery();
    void tellFollowers(GameState newState);
    void updateScenes(double delta);
    void updateAmbience(double delta);

    engine::App& app;
    Host& host;
    SaveDataManager& saveDataManager;

    GameState currentState = GameState::IDLE;
    double idleTimer = 0;
    double battleTimer = 0;
    int pendingEnemyId = 1;
    bool isUserActive = false;
    double staminaLevel;
    std::int64_t money;
    bool isStaminaDepleted = false;
    bool hasCheckedInitialStamina = false;

    std::unique_ptr<Character> heroine;
    GameParts parts;
    StateObserver onStateChange;
    std::optional<int> tickListener;
    // Expires with the controller, so that host events after its end are dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
