#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/clock/frame_clock.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "game/game_controller.hpp"
#include "game/save_data_manager.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_store.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;
constexpr double FRAME_MS = 1000.0 / 60;
// One line, so that every dialogue takes about 2 s with the user typing.
constexpr const char* ONE_LINE =
    R"({"dialogues": [{"lines": [{"speaker": "enemy", "text": "Hi"}]}]})";
// Draws that pick a kind (and the one dialogue).
constexpr double KIND_1 = 0.1;
constexpr double KIND_2 = 0.5;
constexpr double KIND_3 = 0.7;
// Outcome draws: below every kind's lose chance, and above all of them.
constexpr double LOSS = 0;
constexpr double WIN = 0.99;
// A draw that starts no encounter.
constexpr double NO_ENCOUNTER = 0.99;

// The controller with its real dialogue and battle on virtual time, and a store in memory. The
// ambient layers draw from the same random source every frame, so a test sets the value of
// every draw for each stretch of an encounter rather than queueing single draws.
class GameControllerEncounterTest : public ::testing::Test {
protected:
    // Enemy kinds 1, 2, 4 and 5 can be loaded; kind 3's strip is missing.
    void start(const json& saved = json::object()) {
        // Table-driven tests start afresh for every case.
        controller.reset();
        saveData.reset();
        host.reset();
        app.reset();
        store.writes.clear();
        states.clear();
        content = testing::MemoryAssets();
        testing::addHeroine(content);
        testing::addBackgrounds(content);
        testing::addSounds(content);
        testing::addShop(content);
        testing::addRoom(content);
        for (int kind : {1, 2, 4, 5}) {
            testing::addEnemy(content, kind);
        }
        content.add("/assets/dialogue/battle.json", ONE_LINE);
        app = std::make_unique<testing::HeadlessApp>(content.table());
        app->random.setOtherwise(NO_ENCOUNTER);
        host = std::make_unique<FakeHost>(app->game.executor());
        store.install(*host, saved);
        saveData = std::make_unique<SaveDataManager>(*host);
        ASSERT_TRUE(app->loadSaveData(*saveData));
        controller = std::make_unique<GameController>(app->app, *host, *saveData);
        controller->setOnStateChange([this](GameState state) { states.push_back(state); });
        const auto ready =
            testing::TaskOutcome::launch(app->game.executor(), controller->init(GameOptions{}));
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
        stageSize = app->stage.children().size();
    }

    void activity(bool active) {
        host->emit("activity-changed", active);
        app->settle();
    }
    void run(double ms) { app->run(ms); }
    // A press on the window and the work it started.
    void press(double x, double y) {
        app->pointer.pointerDown({x, y, engine::PointerEvent::PRIMARY});
        app->settle();
    }
    // Frames until `done` holds, at most `limitMs` of them; the time it took in ms.
    template <class Done>
    double runUntil(Done done, double limitMs = 60000) {
        double elapsed = 0;
        while (!done() && elapsed < limitMs) {
            app->tick(FRAME_MS);
            elapsed += FRAME_MS;
        }
        return elapsed;
    }
    double runUntilState(GameState wanted) {
        return runUntil([&] { return state() == wanted; });
    }
    // The user types and an encounter of the kind `kindDraw` picks begins; `whileLoading` runs
    // while the fight loads.
    void encounter(double kindDraw, const std::function<void()>& whileLoading = {}) {
        activity(true);
        app->random.setOtherwise(kindDraw);
        controller->startDialogueAndBattle();
        if (whileLoading) {
            // Queued behind the encounter's start, so it runs once the load has begun.
            engine::spawn(app->game.executor(), [this, whileLoading]() -> engine::Task<void> {
                EXPECT_EQ(state(), GameState::ACTIVE);
                whileLoading();
                co_return;
            });
        }
        app->settle();
        app->random.setOtherwise(NO_ENCOUNTER);
    }
    // Runs the dialogue to its end with `outcome` as the fight's draw.
    void fight(double outcome) {
        app->random.setOtherwise(outcome);
        runUntilState(GameState::BATTLE_SCENE);
        app->random.setOtherwise(NO_ENCOUNTER);
    }

    // Opens the settings overlay from its icon, the host answering that the window is not on
    // top.
    void openSettings() {
        host->on(game::ops::WINDOW_IS_ALWAYS_ON_TOP, [](const json&) { return json(false); });
        press(16, 176);
        ASSERT_TRUE(controller->settings().isOverlayOpen());
    }
    // The frame's pixels, by position.
    std::map<std::pair<int, int>, engine::testing::Rgb> frame() {
        app->runtime.render();
        std::map<std::pair<int, int>, engine::testing::Rgb> pixels;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 240; ++x) {
                pixels[{x, y}] = engine::testing::rgbAt(app->runtime.renderer(), x, y);
            }
        }
        return pixels;
    }
    // The pixels that the frame now shows otherwise than an earlier frame with the overlay
    // open. The dim background lets at most 15 % of what moves beneath it through, so no
    // channel changes by more than that while nothing is drawn over the overlay.
    std::vector<std::pair<int, int>> overlayPixelsChangedSince(
        const std::map<std::pair<int, int>, engine::testing::Rgb>& before) {
        constexpr int SEEN_THROUGH = 0x28;
        constexpr int BRIGHT = 0x80;
        const auto now = frame();
        std::vector<std::pair<int, int>> changed;
        std::size_t bright = 0;
        for (const auto& [at, was] : before) {
            bright += std::max({was.r, was.g, was.b}) >= BRIGHT ? 1 : 0;
            const auto& is = now.at(at);
            if (std::abs(is.r - was.r) > SEEN_THROUGH || std::abs(is.g - was.g) > SEEN_THROUGH ||
                std::abs(is.b - was.b) > SEEN_THROUGH) {
                changed.push_back(at);
            }
        }
        // The title, the labels and the switches were showing.
        EXPECT_GT(bright, 300U);
        return changed;
    }
    // A press on the overlay's SOUND switch flips it.
    void expectTheSoundSwitchTakesAPress() {
        const bool before = controller->settings().overlayValues().soundEnabled;
        press(168, 63);
        ASSERT_TRUE(controller->settings().isOverlayOpen());
        EXPECT_NE(controller->settings().overlayValues().soundEnabled, before);
    }

    GameState state() const { return controller->state(); }
    const SpriteAnimator& heroine() const { return controller->character()->animator(); }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<SaveDataManager> saveData;
    std::unique_ptr<GameController> controller;
    testing::MemoryStore store;
    std::vector<GameState> states;
    std::size_t stageSize = 0;
};

TEST_F(GameControllerEncounterTest, EnemyKindsFollowTheSpawnWeightsAtTheirBoundaries) {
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

TEST_F(GameControllerEncounterTest, TenSecondsOfTypingDrawAnEncounterBelowFourInTen) {
    for (const auto& [draw, encounters] : {std::pair{0.4, false}, {0.39, true}}) {
        SCOPED_TRACE(draw);
        start();
        activity(true);
        app->random.setOtherwise(draw);
        run(10000 - 2 * FRAME_MS);
        EXPECT_EQ(state(), GameState::ACTIVE);
        run(3 * FRAME_MS);
        EXPECT_EQ(state(), encounters ? GameState::DIALOGUE_SCENE : GameState::ACTIVE);
    }
}

TEST_F(GameControllerEncounterTest, AnEncounterRunsFromTheDrawToTheReturnToTheStreet) {
    start({{"stamina", 50}, {"currency", 100}});
    encounter(KIND_2);
    // The fight is set up under the dialogue box.
    ASSERT_EQ(state(), GameState::DIALOGUE_SCENE);
    const auto& children = app->stage.children();
    ASSERT_EQ(children.size(), stageSize + 1);
    EXPECT_EQ(children[children.size() - 2].get(), heroine().sprite());
    EXPECT_EQ(heroine().animationName(), "attack_idle");
    EXPECT_EQ(heroine().sprite()->x(), 180);
    // The user types: the line stays 2 s once typed, then the fight starts.
    app->random.setOtherwise(WIN);
    EXPECT_NEAR(runUntilState(GameState::BATTLE_SCENE), 100 + 2000, 3 * FRAME_MS);
    // Kind 2 pays 20 + floor(0.5 × 31).
    app->random.setOtherwise(0.5);
    // A won fight lasts its stand-off, approach, attack, pause, the enemy's fall and a pause.
    const double fightMs = runUntil([&] { return !store.writes.empty(); });
    EXPECT_NEAR(fightMs, 2000 + 267 + 2667 + 500 + 1333 + 1000, 4 * FRAME_MS);
    app->random.setOtherwise(NO_ENCOUNTER);
    EXPECT_EQ(app->stage.children().size(), stageSize);
    // The stamina cost and the money are saved in that order, before the count.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"stamina=49.0", "currency=135"}));
    EXPECT_EQ(controller->currency(), 135);
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
    // Once the display has counted the change she is back home, walking.
    runUntilState(GameState::ACTIVE);
    EXPECT_EQ(heroine().sprite()->x(), Character::HOME_X);
    EXPECT_EQ(heroine().sprite()->y(), Character::HOME_Y);
    EXPECT_EQ(heroine().animationName(), "walking_ahead");
    EXPECT_EQ(states, (std::vector{GameState::ACTIVE, GameState::DIALOGUE_SCENE,
                                   GameState::BATTLE_SCENE, GameState::ACTIVE}));
}

TEST_F(GameControllerEncounterTest, BattleResultsPayAndChargeFromTheSavedBalance) {
    const struct {
        const char* what;
        double kindDraw;
        double outcome;
        double resultDraw;  // both the jackpot draw and the amount draw
        std::int64_t savedBalance;
        std::int64_t balanceAfterPurchase;  // the shop's change to the saved balance meanwhile
        std::int64_t balance;
        double staminaCost;
    } cases[] = {
        {"kind 1 win", KIND_1, WIN, 0.5, 100, 100, 120, 1},
        {"kind 1 win, draw at the jackpot chance", KIND_1, WIN, 0.01, 0, 0, 10, 1},
        {"kind 1 jackpot", KIND_1, WIN, 0.005, 0, 0, 502, 1},
        {"kind 5 jackpot", 0.99, WIN, 0.04, 7, 7, 1047, 1},
        {"kind 2 loss in full", KIND_2, LOSS, 0.5, 100, 100, 82, 2},
        {"kind 2 loss floored at 0", KIND_2, LOSS, 0, 3, 3, 0, 2},
        {"loss with nothing to lose", KIND_1, LOSS, 0.9, 0, 0, 0, 2},
        {"win after buying for 500", KIND_1, WIN, 0.5, 1200, 700, 720, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({{"stamina", 50}, {"currency", c.savedBalance}});
        encounter(c.kindDraw);
        fight(c.outcome);
        if (c.balanceAfterPurchase != c.savedBalance) {
            testing::TaskOutcome::launch(app->game.executor(),
                                         saveData->setCurrency(c.balanceAfterPurchase));
            app->settle();
            store.writes.clear();
        }
        app->random.setOtherwise(c.resultDraw);
        runUntil([&] { return !store.writes.empty(); });
        app->random.setOtherwise(NO_ENCOUNTER);
        runUntilState(GameState::ACTIVE);
        EXPECT_EQ(controller->currency(), c.balance);
        EXPECT_EQ(saveData->getData().currency, c.balance);
        EXPECT_DOUBLE_EQ(controller->stamina(), 50 - c.staminaCost);
        EXPECT_EQ(store.writes,
                  (std::vector<std::string>{"stamina=" + json(50 - c.staminaCost).dump(),
                                            "currency=" + std::to_string(c.balance)}));
        // The display counts the change from what it showed; the purchase, made here without
        // the shop, was never shown.
        EXPECT_EQ(controller->status().shownCurrency(),
                  c.balance + c.savedBalance - c.balanceAfterPurchase);
    }
}

TEST_F(GameControllerEncounterTest, StoppingWhileTheFightLoadsHoldsTheDialogueUntilTyping) {
    start();
    encounter(KIND_1, [this] { host->emit("activity-changed", false); });
    // The encounter goes ahead, but she was no longer typing when the dialogue started.
    EXPECT_EQ(states, (std::vector{GameState::ACTIVE, GameState::IDLE, GameState::DIALOGUE_SCENE}));
    run(30000);
    EXPECT_EQ(state(), GameState::DIALOGUE_SCENE);
    // Typing only advances the dialogue; stopping again changes nothing.
    activity(true);
    EXPECT_EQ(state(), GameState::DIALOGUE_SCENE);
    activity(false);
    app->random.setOtherwise(WIN);
    EXPECT_NEAR(runUntilState(GameState::BATTLE_SCENE), 2000, 2 * FRAME_MS);
    app->random.setOtherwise(NO_ENCOUNTER);
    runUntil([&] { return state() != GameState::BATTLE_SCENE; });
    EXPECT_EQ(state(), GameState::IDLE);
}

TEST_F(GameControllerEncounterTest, AnEnemyThatCannotLoadDropsTheEncounterToIdle) {
    start();
    encounter(KIND_3);
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_EQ(states, (std::vector{GameState::ACTIVE, GameState::IDLE}));
    EXPECT_EQ(app->stage.children().size(), stageSize);
    EXPECT_EQ(heroine().sprite()->x(), Character::HOME_X);
    EXPECT_FALSE(host->logLines().empty());
    // The next "activity-changed" true brings her back to walking.
    activity(true);
    EXPECT_EQ(state(), GameState::ACTIVE);
}

TEST_F(GameControllerEncounterTest, TheRoomEnteredWhileTheFightLoadsDropsTheEncounter) {
    start();
    encounter(KIND_1, [this] { controller->enterRoom(); });
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_EQ(app->stage.children().size(), stageSize);
    run(10000);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerEncounterTest, ACollapseWhileTheFightLoadsStillEndsInTheRoom) {
    start();
    encounter(KIND_1, [this] { controller->handleStaminaDepleted(); });
    EXPECT_EQ(app->stage.children().size(), stageSize);
    EXPECT_EQ(heroine().animationName(), "down");
    runUntilState(GameState::ROOM_SCENE);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerEncounterTest, AWinThatEmptiesTheBatteryCountsFirstThenSheFalls) {
    start({{"stamina", 1}});
    encounter(KIND_1);
    fight(WIN);
    app->random.setOtherwise(0.5);
    runUntil([&] { return !store.writes.empty(); });
    app->random.setOtherwise(NO_ENCOUNTER);
    EXPECT_EQ(controller->stamina(), 0);
    EXPECT_EQ(controller->currency(), 20);
    EXPECT_NE(heroine().animationName(), "down");
    runUntil([&] { return heroine().animationName() == "down"; });
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
    EXPECT_EQ(heroine().sprite()->x(), Character::HOME_X);
    runUntilState(GameState::ROOM_SCENE);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerEncounterTest, AFightAfterBuyingThePcEndsWithoutWaitingForThePurchasesCount) {
    start({{"stamina", 50}, {"currency", 300000}});
    // The shop, its carousel turned twice to the PC, bought, and left.
    press(155, 178);
    runUntil([&] { return controller->shop().shopState() == ShopScene::ShopState::CAROUSEL; });
    press(190, 77);
    press(190, 77);
    press(120, 155);
    ASSERT_EQ(saveData->getData().currency, 50000);
    press(33, 39);
    ASSERT_TRUE(controller->status().counting());
    // Counting 250,000 down takes 500 s; a fight won meanwhile pays kind 1's 10 + floor(0.5 × 21).
    encounter(KIND_1);
    fight(WIN);
    app->random.setOtherwise(0.5);
    runUntil([&] { return store.writes.size() >= 2 && store.writes.back() == "currency=50020"; });
    app->random.setOtherwise(NO_ENCOUNTER);
    ASSERT_EQ(store.writes.back(), "currency=50020");
    EXPECT_EQ(state(), GameState::BATTLE_SCENE);
    // The fight's own change is counted in a few frames, and play resumes then.
    const double ms = runUntil([&] { return state() != GameState::BATTLE_SCENE; }, 15000);
    EXPECT_LT(ms, 15000);
    EXPECT_EQ(state(), GameState::ACTIVE);
    EXPECT_EQ(heroine().sprite()->x(), Character::HOME_X);
    // The purchase's count goes on, and comes to rest on the saved balance.
    EXPECT_TRUE(controller->status().counting());
    EXPECT_GT(controller->status().shownCurrency(), 50020);
    runUntil([&] { return !controller->status().counting(); }, 600000);
    EXPECT_EQ(controller->status().shownCurrency(), 50020);
    EXPECT_EQ(controller->currency(), 50020);
}

TEST_F(GameControllerEncounterTest, AnEncounterComesUpBeneathAnOpenSettingsOverlay) {
    start();
    activity(true);
    openSettings();
    const auto overlay = frame();
    run(300);
    encounter(KIND_1);
    ASSERT_EQ(state(), GameState::DIALOGUE_SCENE);
    run(1200);
    EXPECT_EQ(overlayPixelsChangedSince(overlay).size(), 0U);
    expectTheSoundSwitchTakesAPress();
}

TEST_F(GameControllerEncounterTest, ACollapseIntoTheRoomKeepsAnOpenSettingsOverlayOnTop) {
    // The battery empties after 108 s of typing, and she collapses.
    start({{"stamina", 1}});
    activity(true);
    openSettings();
    const auto overlay = frame();
    runUntil([&] { return state() == GameState::ROOM_SCENE; }, 120000);
    ASSERT_EQ(state(), GameState::ROOM_SCENE);
    // The room's pictures load in the meantime.
    run(500);
    EXPECT_EQ(overlayPixelsChangedSince(overlay).size(), 0U);
    expectTheSoundSwitchTakesAPress();
    // A press on the dim background, where the settings icon lies beneath, closes it.
    press(16, 176);
    EXPECT_FALSE(controller->settings().isOverlayOpen());
}

}  // namespace
}  // namespace game
