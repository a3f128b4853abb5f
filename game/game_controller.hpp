#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.hpp"
#include "game/character.hpp"
#include "game/game_options.hpp"
#include "game/game_state.hpp"
#include "game/layers/background.hpp"
#include "game/layers/bokeh_lights.hpp"
#include "game/layers/power_lines.hpp"
#include "game/layers/rain.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/scenes/battle_scene.hpp"
#include "game/scenes/dialogue_scene.hpp"
#include "game/scenes/room_scene.hpp"
#include "game/scenes/shop_scene.hpp"
#include "game/scenes/tetris_scene.hpp"
#include "game/ui/ui_frame.hpp"
#include "game/ui/ui_scene_buttons.hpp"
#include "game/ui/ui_settings.hpp"
#include "game/ui/ui_sound_buttons.hpp"
#include "game/ui/ui_status.hpp"

namespace engine {
struct App;
}

namespace game {

class Host;
class SaveDataManager;

// The heart of the game: builds every part in draw order, runs the state machine, turns the
// host's keyboard activity into walking and idling, keeps the stamina and the money, draws
// encounters and applies their results, and drives everything from the frame tick. Game
// thread only.
class GameController {
public:
    using StateObserver = std::function<void(GameState)>;
    // Told when a set-up fight goes ahead to its dialogue (the enemy kind), and when a battle's
    // result has been saved (won, and the signed change of the balance).
    struct EncounterObserver {
        std::function<void(int enemyId)> onFightSetUp;
        std::function<void(bool won, std::int64_t change)> onResultApplied;
    };

    static constexpr double IDLE_SCENE_DELAY = 10;
    static constexpr double BATTLE_INTERVAL = 10;
    static constexpr double BATTLE_CHANCE = 0.4;
    static constexpr double WIN_STAMINA_COST = 1;
    static constexpr double LOSE_STAMINA_COST = 2;
    static constexpr double STAMINA_DRAIN_SECONDS = 10800;
    static constexpr double STAMINA_RECHARGE_SECONDS = 900;

    // Takes stamina and money from the save data, which must already be loaded.
    GameController(engine::App& app, Host& host, SaveDataManager& saveDataManager);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Builds the parts in draw order, listens to "activity-changed" and joins the frame tick.
    // Throws when a part cannot be built; the game then does not start.
    engine::Task<void> init(GameOptions options);

    // Called after every change of state, once the parts have been told.
    void setOnStateChange(StateObserver observer) { onStateChange = std::move(observer); }
    void setEncounterObserver(EncounterObserver observer) {
        encounterObserver = std::move(observer);
    }

    GameState state() const { return currentState; }
    double stamina() const { return staminaLevel; }
    std::int64_t currency() const { return money; }
    // Null before `init` has built her.
    const Character* character() const { return heroine.get(); }
    // The one sound manager, shared with every part that plays sound or changes its settings.
    SoundManager& getSoundManager() { return soundManager; }
    // The money and battery as the corner shows them.
    const UIStatus& status() const { return uiStatus; }
    const RoomScene& room() const { return roomScene; }
    const TetrisScene& tetris() const { return tetrisScene; }
    const ShopScene& shop() const { return shopScene; }
    const UISettings& settings() const { return uiSettings; }

    void setState(GameState newState);
    void enterRoom();
    // Refused while the battery shows 0 %; otherwise saves the stamina and returns to play.
    void exitRoom();
    // The room's PC opens the mini-game over the room; the state stays "ROOM_SCENE".
    void enterTetris();
    void exitTetris();
    // Refused while the heroine is collapsing: her fall still ends in the room.
    void enterShop();
    void exitShop();
    void updateStamina(double seconds);
    void handleStaminaDepleted();
    void update(double delta);
    // An enemy kind 1 to 5, drawn by spawn weight.
    int selectRandomEnemy();
    // Sets up a fight and opens its dialogue; not waited for.
    void startDialogueAndBattle();
    // The dialogue has ended: the fight begins.
    void startBattle();

private:
    void onActivityChanged(bool active);
    engine::Task<void> leaveRoom();
    engine::Task<void> saveOrLog(engine::Task<void> write, std::string what);
    // Runs a step that others do not wait for; a failure is logged. The step's frame refers
    // to the controller, which start-up keeps for the whole run.
    void launch(engine::Task<void> task);
    void returnToPlay();
    // Keeps the close button, sound button, settings icon and status display above a scene
    // that has just brought itself to the top. Its callers then bring an open settings overlay
    // back up, so that it stays over everything while the player uses it.
    void bringUIToFront();
    engine::Task<void> runEncounter();
    // The fight finished loading into a game that can still have it.
    bool encounterStillWanted() const;
    void dropEncounter();
    engine::Task<void> applyBattleResult(bool won);
    void finishBattle();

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

    Background background;
    std::unique_ptr<Character> heroine;
    Rain rain;
    PowerLines powerLines;
    BokehLights bokehLights;
    SoundManager soundManager;
    DialogueScene dialogueScene;
    // Built once the heroine it drives exists.
    std::unique_ptr<BattleScene> battleScene;
    RoomScene roomScene;
    ShopScene shopScene;
    TetrisScene tetrisScene;
    UISceneButtons uiSceneButtons;
    UIFrame uiFrame;
    UISoundButtons uiSoundButtons;
    UISettings uiSettings;
    UIStatus uiStatus;
    StateObserver onStateChange;
    EncounterObserver encounterObserver;
    std::optional<int> tickListener;
    // Expires with the controller, so that host events after its end are dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
