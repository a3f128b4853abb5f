#include "game/game_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/save_data_manager.hpp"
#include "tests/game/fake_battle.hpp"
#include "tests/game/fake_dialogue.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/fake_status_display.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/recording_part.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;
constexpr double FRAME_MS = 1000.0 / 60;
constexpr double SLOW_FRAME_MS = 100;

// A mini-game that only reports whether it is open.
class FakeMiniGame : public MiniGame {
public:
    void enter(std::function<void()> onExit) override {
        exitButton = std::move(onExit);
        open = true;
    }
    void exit() override { open = false; }
    void update(double) override { ++updates; }
    bool isActive() const override { return open; }

    std::function<void()> exitButton;
    bool open = false;
    int updates = 0;
};

// The controller on virtual time with the real heroine, a store kept in memory and the
// collaborators a test needs as fakes.
class GameControllerTest : public ::testing::Test {
protected:
    // Builds the controller over a save file holding `saved` and runs its `init`.
    void start(const json& saved = json::object()) {
        // Table-driven tests start afresh for every case.
        controller.reset();
        saveData.reset();
        host.reset();
        app.reset();
        content = testing::MemoryAssets();
        testing::addHeroine(content);
        app = std::make_unique<testing::HeadlessApp>(content.table());
        host = std::make_unique<FakeHost>(app->game.executor());
        host->on("store", "load", [this, saved](const json& args) {
            cache = args["options"]["defaults"];
            cache.update(saved);
            return json(1);
        });
        host->on("store", "get", [this](const json& args) {
            return json::array({cache[args["key"].get<std::string>()], true});
        });
        host->on("store", "set", [this](const json& args) {
            const std::string key = args["key"];
            if (failWrites) {
                throw std::runtime_error("disk full");
            }
            cache[key] = args["value"];
            writes.push_back(key + "=" + args["value"].dump());
            return json();
        });
        saveData = std::make_unique<SaveDataManager>(*host);
        const auto loaded = testing::TaskOutcome::launch(
            app->game.executor(),
            [](SaveDataManager& s) -> engine::Task<void> { co_await s.init(); }(*saveData));
        app->settle();
        ASSERT_TRUE(loaded->done && !loaded->failed());
        controller = std::make_unique<GameController>(app->app, *host, *saveData);
        controller->setOnStateChange([this](GameState state) { states.push_back(state); });
        const auto ready =
            testing::TaskOutcome::launch(app->game.executor(), controller->init(GameOptions{}));
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
    }

    // Fakes for the encounter and the status display.
    void withEncounterParts() {
        GameParts fakes;
        auto fakeBattle = std::make_unique<testing::FakeBattle>();
        auto fakeDialogue = std::make_unique<testing::FakeDialogue>();
        auto fakeStatus = std::make_unique<testing::FakeStatusDisplay>();
        battle = fakeBattle.get();
        dialogue = fakeDialogue.get();
        status = fakeStatus.get();
        fakes.battleScene = std::move(fakeBattle);
        fakes.dialogueScene = std::move(fakeDialogue);
        fakes.uiStatus = std::move(fakeStatus);
        controller->adoptParts(std::move(fakes));
    }

    void activity(bool active) {
        host->emit("activity-changed", active);
        app->settle();
    }
    void run(double ms, double frameMs = FRAME_MS) { app->run(ms, frameMs); }
    // Frames until `done` holds, at most `limitMs` of them; the time it took in ms.
    template <class Done>
    double runUntil(Done done, double limitMs, double frameMs = FRAME_MS) {
        double elapsed = 0;
        while (!done() && elapsed < limitMs) {
            app->tick(frameMs);
            elapsed += frameMs;
        }
        return elapsed;
    }

    GameState state() const { return controller->state(); }
    const SpriteAnimator& heroine() const { return controller->character()->animator(); }

    // Types until the next encounter draw; the draws queued are taken from there.
    void typeUntilADraw(std::initializer_list<double> draws) {
        app->random.queue(draws);
        activity(true);
        run(10 * 1000 + FRAME_MS * 2);
    }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<SaveDataManager> saveData;
    std::unique_ptr<GameController> controller;
    json cache;
    bool failWrites = false;
    std::vector<std::string> writes;
    std::vector<GameState> states;
    std::vector<std::string> log;
    testing::FakeBattle* battle = nullptr;
    testing::FakeDialogue* dialogue = nullptr;
    testing::FakeStatusDisplay* status = nullptr;
};

TEST_F(GameControllerTest, InitPutsTheHeroineOnStageAndJoinsTheTickIdling) {
    start();
    EXPECT_EQ(state(), GameState::IDLE);
    ASSERT_NE(controller->character(), nullptr);
    EXPECT_EQ(app->stage.children().size(), 1u);
    EXPECT_EQ(heroine().animationName(), "idle");
    // Joined the tick: idling frames advance.
    run(500);
    EXPECT_NE(heroine().frameIndex(), 4);
}

TEST_F(GameControllerTest, TypingMakesHerWalkAndStoppingMakesHerIdle) {
    start();
    activity(true);
    EXPECT_EQ(state(), GameState::ACTIVE);
    EXPECT_EQ(heroine().animationName(), "walking_ahead");
    EXPECT_TRUE(heroine().isVisible());
    run(400);
    EXPECT_EQ(heroine().frameIndex(), 2);
    activity(false);
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_EQ(heroine().animationName(), "idle");
    EXPECT_EQ(states, (std::vector{GameState::ACTIVE, GameState::IDLE}));
}

TEST_F(GameControllerTest, TenIdleSecondsOpenTheIdleSceneWhateverRepeatsArrive) {
    start();
    activity(true);
    activity(false);
    run(5000);
    // The host repeats the value; a repeat does not restart the idle timer.
    activity(false);
    run(5000 - 2 * FRAME_MS);
    EXPECT_EQ(state(), GameState::IDLE);
    run(3 * FRAME_MS);
    EXPECT_EQ(state(), GameState::IDLE_SCENE);
    EXPECT_FALSE(heroine().isVisible());
    // Stopping again keeps the scene; typing leaves it.
    activity(false);
    EXPECT_EQ(state(), GameState::IDLE_SCENE);
    activity(true);
    EXPECT_EQ(state(), GameState::ACTIVE);
    EXPECT_TRUE(heroine().isVisible());
}

TEST_F(GameControllerTest, TypingResetsTheIdleTimer) {
    start();
    run(9000);
    activity(true);
    activity(false);
    run(9000);
    EXPECT_EQ(state(), GameState::IDLE);
    run(1100);
    EXPECT_EQ(state(), GameState::IDLE_SCENE);
}

TEST_F(GameControllerTest, AFullBatteryLastsExactlyThreeHoursOfTyping) {
    start();
    withEncounterParts();
    activity(true);
    run(3 * 3600 * 1000 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_GT(controller->stamina(), 0);
    EXPECT_EQ(status->battery, 0);
    EXPECT_EQ(heroine().animationName(), "walking_ahead");
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(controller->stamina(), 0);
    EXPECT_EQ(heroine().animationName(), "down");
    // Drain is never saved on its own.
    EXPECT_TRUE(writes.empty());
}

TEST_F(GameControllerTest, AnEmptySaveStartsInTheRoomAndRefillsInFifteenMinutes) {
    start({{"stamina", 0.5}});
    withEncounterParts();
    EXPECT_EQ(state(), GameState::IDLE);
    app->tick(FRAME_MS);
    // The first frame enters the room at once, without a fall.
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_FALSE(heroine().isVisible());
    EXPECT_NE(heroine().animationName(), "down");
    EXPECT_TRUE(status->charging);
    EXPECT_EQ(controller->stamina(), 0.5);

    // Leaving is refused until the battery shows 1 %.
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(status->flashes, 1);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    run(15 * 60 * 1000 * 0.5 / 100 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(status->flashes, 2);
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(status->battery, 1);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_FALSE(status->charging);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, 8), "stamina=");
}

TEST_F(GameControllerTest, TheRoomRefillsAnEmptyBatteryInFifteenMinutes) {
    start({{"stamina", 0}});
    withEncounterParts();
    app->tick(SLOW_FRAME_MS);
    ASSERT_EQ(state(), GameState::ROOM_SCENE);
    run(15 * 60 * 1000 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_LT(controller->stamina(), 100);
    EXPECT_EQ(status->battery, 99);
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(controller->stamina(), 100);
    EXPECT_EQ(status->battery, 100);
}

TEST_F(GameControllerTest, AnEmptyBatteryMakesHerFallOnceThenOpensTheRoom) {
    start({{"stamina", 1}});
    withEncounterParts();
    auto background = std::make_unique<testing::RecordingPart>("background", log);
    GameParts parts;
    parts.background = std::move(background);
    controller->adoptParts(std::move(parts));
    activity(true);
    // 1 % of the battery is 108 s of typing.
    runUntil([&] { return heroine().animationName() == "down"; }, 120 * 1000, SLOW_FRAME_MS);
    ASSERT_EQ(heroine().animationName(), "down");
    EXPECT_EQ(state(), GameState::ACTIVE);
    // The street stops; the game's state does not change during the fall.
    EXPECT_EQ(std::count(log.begin(), log.end(), "background IDLE"), 1);
    activity(false);
    EXPECT_EQ(state(), GameState::ACTIVE);
    const double fall = runUntil([&] { return state() == GameState::ROOM_SCENE; }, 5000);
    // Thirteen frames of 1000/6 ms, give or take a tick; the fall began within the slow frame
    // that emptied the battery, which counted towards it.
    EXPECT_NEAR(fall + SLOW_FRAME_MS, 13 * 1000.0 / 6, 2 * FRAME_MS);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::ROOM_SCENE), 1);
    EXPECT_FALSE(heroine().isVisible());
    EXPECT_TRUE(status->charging);
    // The activity recorded during the fall decides where she goes on leaving.
    run(60 * 1000, SLOW_FRAME_MS);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::IDLE);
}

TEST_F(GameControllerTest, DrawsComeEveryTenSecondsOfAccumulatedTyping) {
    start();
    const std::size_t before = app->random.drawsTaken();
    activity(true);
    run(6000);
    activity(false);
    run(3000);
    activity(true);
    run(4000 - 2 * FRAME_MS);
    EXPECT_EQ(app->random.drawsTaken(), before);
    run(3 * FRAME_MS);
    EXPECT_EQ(app->random.drawsTaken(), before + 1);
    // The next draw is another ten seconds of typing away.
    run(10000 - 4 * FRAME_MS);
    EXPECT_EQ(app->random.drawsTaken(), before + 1);
    run(5 * FRAME_MS);
    EXPECT_EQ(app->random.drawsTaken(), before + 2);
}

TEST_F(GameControllerTest, EnemyKindsFollowTheSpawnWeightsAtTheirBoundaries) {
    start();
    const struct {
        double draw;
        int kind;
    } cases[] = {
        {0, 1},    {0.35, 1}, {0.3500001, 2}, {0.63, 2},
        {0.64, 3}, {0.83, 3}, {0.9, 4},       {std::nextafter(1.0, 0.0), 5},
    };
    for (const auto& c : cases) {
        app->random.queue({c.draw});
        EXPECT_EQ(controller->selectRandomEnemy(), c.kind) << c.draw;
    }
}

TEST_F(GameControllerTest, WithoutABattleAnEncounterIsDroppedToIdle) {
    start();
    typeUntilADraw({0.1, 0.5});
    // The draw happened while typing, yet the dropped encounter leaves the game idle.
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_EQ(states, (std::vector{GameState::ACTIVE, GameState::IDLE}));
    ASSERT_FALSE(host->logLines().empty());
    // The next "activity-changed" true brings her back to walking.
    activity(true);
    EXPECT_EQ(state(), GameState::ACTIVE);
}

TEST_F(GameControllerTest, AnEncounterSetsUpTheFightThenOpensTheDialogue) {
    start();
    withEncounterParts();
    typeUntilADraw({0.39, 0.5});
    ASSERT_EQ(battle->setups.size(), 1u);
    EXPECT_EQ(battle->setups[0].enemyId, 2);
    EXPECT_EQ(battle->setups[0].loseChance, 0.1);
    EXPECT_EQ(state(), GameState::DIALOGUE_SCENE);
    EXPECT_EQ(dialogue->enemyId, 2);
    EXPECT_TRUE(dialogue->startedActive);
    // In the dialogue, typing only advances it.
    activity(false);
    activity(true);
    EXPECT_EQ(dialogue->activity, 1);
    EXPECT_EQ(state(), GameState::DIALOGUE_SCENE);
    run(100);
    EXPECT_GT(dialogue->updates, 0);
    EXPECT_GT(battle->updates, 0);
    dialogue->end();
    EXPECT_EQ(battle->started, 1);
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
}

TEST_F(GameControllerTest, AFailedEncounterStartIsTidiedAndLeavesTheGameIdle) {
    for (bool dialogueFails : {false, true}) {
        states.clear();
        start();
        withEncounterParts();
        battle->failSetup = !dialogueFails;
        dialogue->failStart = dialogueFails;
        typeUntilADraw({0.1, 0.1});
        EXPECT_EQ(state(), GameState::IDLE) << dialogueFails;
        EXPECT_EQ(battle->cancelled, 1) << dialogueFails;
        // The timer restarted: no draw for another ten seconds of typing.
        activity(true);
        const std::size_t draws = app->random.drawsTaken();
        run(10000 - 2 * FRAME_MS);
        EXPECT_EQ(app->random.drawsTaken(), draws) << dialogueFails;
    }
}

TEST_F(GameControllerTest, ASceneButtonPressedWhileTheFightLoadsDropsTheEncounter) {
    start();
    withEncounterParts();
    battle->holdSetup = true;
    typeUntilADraw({0.1, 0.1});
    ASSERT_EQ(battle->setups.size(), 1u);
    EXPECT_EQ(state(), GameState::ACTIVE);
    controller->enterRoom();
    battle->release();
    app->settle();
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_EQ(dialogue->started, 0);
    EXPECT_EQ(battle->cancelled, 1);
}

TEST_F(GameControllerTest, StoppingWhileTheFightLoadsDoesNotStopTheEncounter) {
    start();
    withEncounterParts();
    battle->holdSetup = true;
    typeUntilADraw({0.1, 0.1});
    activity(false);
    EXPECT_EQ(state(), GameState::IDLE);
    battle->release();
    app->settle();
    EXPECT_EQ(state(), GameState::DIALOGUE_SCENE);
    EXPECT_FALSE(dialogue->startedActive);
}

struct ResultCase {
    const char* what;
    bool won;
    double kindDraw;
    std::vector<double> resultDraws;
    std::int64_t savedBalance;
    std::int64_t balanceAfterPurchase;  // the shop's change to the saved balance meanwhile
    std::int64_t change;
    std::int64_t balance;
    double staminaCost;
};

TEST_F(GameControllerTest, BattleResultsPayAndChargeFromTheSavedBalance) {
    const ResultCase cases[] = {
        {"kind 1 win", true, 0.1, {0.5, 0.5}, 100, 100, 20, 120, 1},
        {"kind 1 win, draw at the jackpot chance", true, 0.1, {0.01, 0.999}, 0, 0, 30, 30, 1},
        {"kind 5 jackpot", true, 0.99, {0.04, 0.5}, 7, 7, 1500, 1507, 1},
        {"kind 4 jackpot at its top", true, 0.9, {0, 0.9999}, 0, 0, 1000, 1000, 1},
        {"kind 2 loss in full", false, 0.5, {0.5}, 100, 100, -18, 82, 2},
        {"kind 2 loss floored at 0", false, 0.5, {0}, 3, 3, -3, 0, 2},
        {"loss with nothing to lose", false, 0.1, {0.9}, 0, 0, 0, 0, 2},
        {"win after buying for 500", true, 0.1, {0.5, 0.5}, 1200, 700, 20, 720, 1},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.what);
        states.clear();
        writes.clear();
        start({{"stamina", 50}, {"currency", c.savedBalance}});
        withEncounterParts();
        typeUntilADraw({0.1, c.kindDraw});
        ASSERT_EQ(state(), GameState::DIALOGUE_SCENE);
        dialogue->end();
        const double stamina = controller->stamina();
        if (c.balanceAfterPurchase != c.savedBalance) {
            const auto bought = testing::TaskOutcome::launch(
                app->game.executor(), saveData->setCurrency(c.balanceAfterPurchase));
            app->settle();
            writes.clear();
        }
        for (double draw : c.resultDraws) {
            app->random.queue({draw});
        }
        battle->finish(c.won);
        app->settle();
        EXPECT_EQ(controller->currency(), c.balance);
        EXPECT_DOUBLE_EQ(controller->stamina(), stamina - c.staminaCost);
        EXPECT_EQ(status->battery, static_cast<int>(std::floor(stamina - c.staminaCost)));
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0], "stamina=" + json(stamina - c.staminaCost).dump());
        EXPECT_EQ(writes[1], "currency=" + std::to_string(c.balance));
        EXPECT_EQ(status->counted, c.change);
        // The state returns only once the count has finished.
        EXPECT_EQ(state(), GameState::BATTLE_SCENE);
        status->finishCount();
        EXPECT_EQ(battle->resets, 1);
        EXPECT_EQ(state(), GameState::ACTIVE);
    }
}

TEST_F(GameControllerTest, AResultWhileTheUserRestsReturnsToIdle) {
    start();
    withEncounterParts();
    typeUntilADraw({0.1, 0.1});
    dialogue->end();
    activity(false);
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
    battle->finish(false);
    app->settle();
    status->finishCount();
    EXPECT_EQ(state(), GameState::IDLE);
}

TEST_F(GameControllerTest, AWinThatEmptiesTheBatteryCountsFirstThenSheFalls) {
    start({{"stamina", 1}});
    withEncounterParts();
    typeUntilADraw({0.1, 0.1});
    dialogue->end();
    app->random.queue({0.5, 0.5});
    battle->finish(true);
    app->settle();
    EXPECT_EQ(controller->stamina(), 0);
    EXPECT_EQ(status->counted, 20);
    EXPECT_NE(heroine().animationName(), "down");
    status->finishCount();
    EXPECT_EQ(battle->resets, 1);
    EXPECT_EQ(heroine().animationName(), "down");
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
    runUntil([&] { return state() == GameState::ROOM_SCENE; }, 5000);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerTest, AFailingSaveWriteDoesNotStrandTheBattle) {
    start();
    withEncounterParts();
    typeUntilADraw({0.1, 0.1});
    dialogue->end();
    failWrites = true;
    app->random.queue({0.5, 0.5});
    battle->finish(true);
    app->settle();
    EXPECT_EQ(status->counted, 20);
    EXPECT_EQ(saveData->getData().currency, 20);
    EXPECT_GE(host->logLines().size(), 2u);
    status->finishCount();
    EXPECT_EQ(state(), GameState::ACTIVE);
}

TEST_F(GameControllerTest, TheRoomButtonDuringAFallEntersTheRoomOnce) {
    start({{"stamina", 1}});
    withEncounterParts();
    activity(true);
    runUntil([&] { return heroine().animationName() == "down"; }, 120 * 1000, SLOW_FRAME_MS);
    // The shop is refused during the fall; the room is not.
    controller->enterShop();
    EXPECT_EQ(state(), GameState::ACTIVE);
    controller->enterRoom();
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    run(5000);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::ROOM_SCENE), 1);
    // The flag is cleared: the battery charges.
    EXPECT_GT(controller->stamina(), 0);
}

TEST_F(GameControllerTest, StatesReachTheFollowersInTheirFixedOrder) {
    start();
    GameParts parts;
    parts.background = std::make_unique<testing::RecordingPart>("background", log);
    parts.rain = std::make_unique<testing::RecordingPart>("rain", log);
    parts.powerLines = std::make_unique<testing::RecordingPart>("powerLines", log);
    parts.bokehLights = std::make_unique<testing::RecordingPart>("bokehLights", log);
    parts.soundManager = std::make_unique<testing::RecordingPart>("sound", log);
    parts.uiSceneButtons = std::make_unique<testing::RecordingPart>("buttons", log);
    parts.uiFrame = std::make_unique<testing::RecordingPart>("close", log);
    parts.uiSoundButtons = std::make_unique<testing::RecordingPart>("soundButton", log);
    parts.uiSettings = std::make_unique<testing::RecordingPart>("settings", log);
    parts.uiStatus = std::make_unique<testing::FakeStatusDisplay>(&log);
    controller->adoptParts(std::move(parts));
    activity(true);
    EXPECT_EQ(log,
              (std::vector<std::string>{"background ACTIVE", "rain ACTIVE", "powerLines ACTIVE",
                                        "bokehLights ACTIVE", "sound ACTIVE", "buttons ACTIVE"}));
    log.clear();
    app->tick(FRAME_MS);
    EXPECT_EQ(log, (std::vector<std::string>{"background update", "rain update",
                                             "powerLines update", "bokehLights update"}));
    log.clear();
    controller->enterShop();
    EXPECT_EQ(log, (std::vector<std::string>{"background SHOP_SCENE", "rain SHOP_SCENE",
                                             "powerLines SHOP_SCENE", "bokehLights SHOP_SCENE",
                                             "sound SHOP_SCENE", "buttons SHOP_SCENE", "close",
                                             "soundButton", "settings", "status"}));
}

TEST_F(GameControllerTest, TheMiniGameRunsOverTheChargingRoom) {
    start({{"stamina", 10}});
    auto miniGame = std::make_unique<FakeMiniGame>();
    FakeMiniGame* tetris = miniGame.get();
    GameParts parts;
    parts.tetrisScene = std::move(miniGame);
    controller->adoptParts(std::move(parts));
    controller->enterRoom();
    controller->enterTetris();
    ASSERT_TRUE(tetris->isActive());
    activity(true);
    activity(false);
    run(9000, SLOW_FRAME_MS);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_NEAR(controller->stamina(), 11, 0.02);
    EXPECT_GT(tetris->updates, 0);
    tetris->exitButton();
    EXPECT_FALSE(tetris->isActive());
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    const int updates = tetris->updates;
    run(1000);
    EXPECT_EQ(tetris->updates, updates);
}

}  // namespace
}  // namespace game
