#include "game/game_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/save_data_manager.hpp"
#include "game/scenes/speech_box.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_store.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;
constexpr double FRAME_MS = 1000.0 / 60;
constexpr double SLOW_FRAME_MS = 100;

// The controller on virtual time with the real heroine and a store kept in memory.
class GameControllerTest : public ::testing::Test {
protected:
    // Builds the controller over a save file holding `saved` and runs its `init`.
    void start(const json& saved = json::object(), GameOptions options = {}) {
        content = testing::MemoryAssets();
        testing::addHeroine(content);
        testing::addBackgrounds(content);
        testing::addSounds(content);
        testing::addShop(content);
        testing::addRoom(content);
        app = std::make_unique<testing::HeadlessApp>(content.table());
        host = std::make_unique<FakeHost>(app->game.executor());
        store.install(*host, saved);
        saveData = std::make_unique<SaveDataManager>(*host);
        ASSERT_TRUE(app->loadSaveData(*saveData));
        controller = std::make_unique<GameController>(app->app, *host, *saveData);
        controller->setOnStateChange([this](GameState state) { states.push_back(state); });
        const auto ready =
            testing::TaskOutcome::launch(app->game.executor(), controller->init(options));
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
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
    int battery() const { return static_cast<int>(std::floor(controller->stamina())); }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<SaveDataManager> saveData;
    std::unique_ptr<GameController> controller;
    testing::MemoryStore store;
    std::vector<GameState> states;
};

TEST_F(GameControllerTest, InitPutsTheHeroineOnStageAndJoinsTheTickIdling) {
    start();
    EXPECT_EQ(state(), GameState::IDLE);
    ASSERT_NE(controller->character(), nullptr);
    EXPECT_EQ(app->stage.children()[1].get(), heroine().sprite());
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

TEST_F(GameControllerTest, MinutesOfTypingWhoseEncounterDrawsAllMissKeepHerWalking) {
    start();
    // Every encounter draw misses, so only the typing decides what she does.
    app->random.setOtherwise(0.99);
    activity(true);
    // Repeats of the value arrive as the host sends them; no state changes.
    for (int minute = 0; minute < 5; ++minute) {
        run(60 * 1000, SLOW_FRAME_MS);
        activity(true);
    }
    EXPECT_EQ(states, std::vector{GameState::ACTIVE});
    // She walked, draining a full battery's three hours, for all five minutes.
    EXPECT_NEAR(controller->stamina(), 100 - 5 * 60 * 100.0 / (3 * 3600), 1e-3);
    EXPECT_EQ(heroine().animationName(), "walking_ahead");
    EXPECT_TRUE(host->logLines().empty());
}

TEST_F(GameControllerTest, AFullBatteryLastsExactlyThreeHoursOfTyping) {
    start();
    activity(true);
    run(3 * 3600 * 1000 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_GT(controller->stamina(), 0);
    EXPECT_EQ(battery(), 0);
    EXPECT_EQ(heroine().animationName(), "walking_ahead");
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(controller->stamina(), 0);
    EXPECT_EQ(heroine().animationName(), "down");
    // Drain is never saved on its own.
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(GameControllerTest, AnEmptySaveStartsInTheRoomAndLeavesOnlyAtOnePercent) {
    start({{"stamina", 0.5}});
    EXPECT_EQ(state(), GameState::IDLE);
    app->tick(FRAME_MS);
    // The first frame enters the room at once, without a fall.
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_FALSE(heroine().isVisible());
    EXPECT_NE(heroine().animationName(), "down");
    EXPECT_EQ(controller->stamina(), 0.5);

    // Leaving is refused until the battery shows 1 %, and typing changes nothing meanwhile.
    activity(true);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    run(15 * 60 * 1000 * 0.5 / 100 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(battery(), 1);
    controller->exitRoom();
    app->settle();
    // The activity recorded in the room decides where she goes.
    EXPECT_EQ(state(), GameState::ACTIVE);
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0], "stamina=" + json(controller->stamina()).dump());
}

TEST_F(GameControllerTest, TheRoomRefillsAnEmptyBatteryInFifteenMinutes) {
    start({{"stamina", 0}});
    app->tick(SLOW_FRAME_MS);
    ASSERT_EQ(state(), GameState::ROOM_SCENE);
    run(15 * 60 * 1000 - SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_LT(controller->stamina(), 100);
    EXPECT_EQ(battery(), 99);
    run(2 * SLOW_FRAME_MS, SLOW_FRAME_MS);
    EXPECT_EQ(controller->stamina(), 100);
}

TEST_F(GameControllerTest, AnEmptyBatteryMakesHerFallOnceThenOpensTheRoom) {
    start({{"stamina", 1}});
    activity(true);
    // 1 % of the battery is 108 s of typing.
    runUntil([&] { return heroine().animationName() == "down"; }, 120 * 1000, SLOW_FRAME_MS);
    ASSERT_EQ(heroine().animationName(), "down");
    EXPECT_EQ(state(), GameState::ACTIVE);
    // The game's state does not change during the fall, whatever the user does.
    activity(false);
    EXPECT_EQ(state(), GameState::ACTIVE);
    const double fall = runUntil([&] { return state() == GameState::ROOM_SCENE; }, 5000);
    // Thirteen frames of 1000/6 ms, give or take a tick; the fall began within the slow frame
    // that emptied the battery, which counted towards it.
    EXPECT_NEAR(fall + SLOW_FRAME_MS, 13 * 1000.0 / 6, 2 * FRAME_MS);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::ROOM_SCENE), 1);
    EXPECT_FALSE(heroine().isVisible());
    // The activity recorded during the fall decides where she goes on leaving.
    run(60 * 1000, SLOW_FRAME_MS);
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::IDLE);
}

TEST_F(GameControllerTest, TheRoomDuringAFallIsEnteredOnceAndCharges) {
    start({{"stamina", 1}});
    activity(true);
    runUntil([&] { return heroine().animationName() == "down"; }, 120 * 1000, SLOW_FRAME_MS);
    controller->enterRoom();
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    run(5000);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::ROOM_SCENE), 1);
    // The flag is cleared: the battery charges.
    EXPECT_GT(controller->stamina(), 0);
}

TEST_F(GameControllerTest, AFailingStaminaWriteIsLoggedAndTheRoomIsLeftAnyway) {
    start({{"stamina", 40}});
    controller->enterRoom();
    store.failWrites = true;
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_EQ(saveData->getData().stamina, 40);
    ASSERT_EQ(host->logLines().size(), 1u);
    EXPECT_NE(host->logLines()[0].find("Could not save the stamina"), std::string::npos);
}

// The street below the heroine; the rain, the power lines and the bokeh lights above her.
struct AmbientLayers {
    const engine::Node& street;
    const engine::Node& rain;
    const engine::Node& powerLines;
    const engine::Node& bokehLights;

    explicit AmbientLayers(const engine::Stage& stage)
        : street(*stage.children()[0]),
          rain(*stage.children()[2]),
          powerLines(*stage.children()[3]),
          bokehLights(*stage.children()[4]) {}

    double streetY() const { return street.children()[0]->y(); }
    bool streetShown() const { return street.children()[0]->visible(); }
};

TEST_F(GameControllerTest, TheAmbientLayersAreBuiltAroundTheHeroineInDrawOrder) {
    start();
    // The layers, the dialogue box, the room, the shop's greeting box and the shop, the mini-game,
    // then the scene buttons, close button, sound button, settings icon and status.
    ASSERT_EQ(app->stage.children().size(), 15u);
    const AmbientLayers layers(app->stage);
    // Two street tiles, the idle picture and the backdrop.
    EXPECT_EQ(layers.street.children().size(), 4u);
    EXPECT_EQ(layers.rain.children().size(), 25u);
    EXPECT_TRUE(layers.powerLines.children().empty());
    ASSERT_TRUE(layers.bokehLights.blur());
    EXPECT_EQ(layers.bokehLights.blur()->strength, 15);
}

TEST_F(GameControllerTest, TheLayersFollowTheStateAndTheTick) {
    start();
    const AmbientLayers layers(app->stage);
    const double y = layers.streetY();
    run(1000);
    EXPECT_EQ(layers.streetY(), y) << "no scrolling before typing";
    activity(true);
    run(1000);
    EXPECT_NEAR(layers.streetY(), y - 60, 1e-6);
    // The screen's top row shows the street tile's row 315 + 60.
    app->runtime.render();
    EXPECT_EQ(app->runtime.renderer().pixel(5, 0) & 0xFFFFFF, 0x400000u | 375);

    activity(false);
    run(10000 + 1300);
    ASSERT_EQ(state(), GameState::IDLE_SCENE);
    EXPECT_FALSE(layers.streetShown());
    EXPECT_FALSE(layers.powerLines.visible());
    EXPECT_EQ(layers.bokehLights.children().size(), 1u);
    // Typing removes the lights at once and brings the street back where it stopped.
    activity(true);
    EXPECT_TRUE(layers.bokehLights.children().empty());
    EXPECT_TRUE(layers.streetShown());
    EXPECT_NEAR(layers.streetY(), y - 60, 1e-6);
}

TEST_F(GameControllerTest, TheStreetStopsScrollingWhileSheFalls) {
    start({{"stamina", 1}});
    activity(true);
    runUntil([&] { return heroine().animationName() == "down"; }, 120 * 1000, SLOW_FRAME_MS);
    const AmbientLayers layers(app->stage);
    const double y = layers.streetY();
    run(1000);
    ASSERT_EQ(state(), GameState::ACTIVE);
    EXPECT_EQ(layers.streetY(), y);
}

// The loops heard now, by path.
std::vector<std::string> loopsHeard(const engine::RecordingAudioEngine& audio) {
    std::vector<std::string> paths;
    for (const auto& sound : audio.sounding()) {
        if (sound.loop) {
            paths.push_back(sound.path);
        }
    }
    return paths;
}

TEST_F(GameControllerTest, TheRainLoopsFollowTheStateWithoutABreakOnTheStreet) {
    start(json{{"volume", 0.4}});
    ASSERT_EQ(app->audio.sounding(), (std::vector<engine::RecordingAudioEngine::Sounding>{
                                         {"./assets/sound/rain.mp3", true, 0.4}}))
        << "the plain rain at the saved volume";
    const std::size_t started = app->audio.events().size();
    activity(true);
    run(1000);
    activity(false);
    run(1000);
    EXPECT_EQ(app->audio.events().size(), started) << "IDLE -> ACTIVE -> IDLE plays on";

    run(GameController::IDLE_SCENE_DELAY * 1000);
    ASSERT_EQ(state(), GameState::IDLE_SCENE);
    EXPECT_EQ(loopsHeard(app->audio), (std::vector<std::string>{"./assets/sound/rain_idle.mp3",
                                                                "./assets/sound/roof.mp3"}));
    controller->enterRoom();
    app->settle();
    EXPECT_EQ(loopsHeard(app->audio), std::vector<std::string>{"./assets/sound/rain_room.mp3"})
        << "the street's loops stop and the room's own rain plays";
}

TEST_F(GameControllerTest, SoundSwitchedOffAtTheStartStaysOffUntilSwitchedOn) {
    start(json::object(), GameOptions{.soundEnabled = false});
    activity(true);
    run(1000);
    EXPECT_TRUE(app->audio.events().empty());
    EXPECT_TRUE(controller->getSoundManager().toggleSound());
    EXPECT_EQ(loopsHeard(app->audio), std::vector<std::string>{"./assets/sound/rain.mp3"});
}

// A pointer press on the window and the work it started.
void pressAt(testing::HeadlessApp& app, double x, double y) {
    app.pointer.pointerDown({x, y, engine::PointerEvent::PRIMARY});
    app.settle();
}

TEST_F(GameControllerTest, TheControlsAndTheStatusAreDrawnOverThePlay) {
    start(json{{"currency", 1234567}, {"stamina", 57.9}});
    EXPECT_EQ(controller->status().currencyLine().text(), "[\u00A5$] 1,234,567");
    EXPECT_EQ(controller->status().batteryLine().text(), "[||| ]57%");
    app->runtime.render();
    const auto rgb = [&](int x, int y) { return app->runtime.renderer().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(8, 168), 0xFF0000u) << "the settings icon";
    EXPECT_EQ(rgb(223, 11), 0xFF0000u) << "the close button's cross";
    EXPECT_GT(rgb(218, 178) >> 16, 200u) << "the sound button's red outline, sound on";
    EXPECT_LT(rgb(218, 178) >> 8 & 0xFF, 40u);
    // The status display is the topmost node.
    EXPECT_EQ(app->stage.children().back()->children().size(), 2u);
    EXPECT_EQ(app->stage.children().back()->x(), 8);
}

TEST_F(GameControllerTest, RoomButtonOpensTheChargingRoomAndHidesTheBarUntilPlayResumes) {
    start(json{{"stamina", 80}});
    pressAt(*app, 85, 178);
    ASSERT_EQ(state(), GameState::ROOM_SCENE);
    run(300);
    EXPECT_EQ(controller->status().batteryLine().text(), "[||  ]80%") << "the charging bars";
    pressAt(*app, 85, 178);
    pressAt(*app, 155, 178);
    EXPECT_EQ(states, std::vector{GameState::ROOM_SCENE}) << "the bar is hidden in the room";
    controller->exitRoom();
    app->settle();
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_EQ(controller->status().batteryLine().text(), "[||||]80%");
    pressAt(*app, 85, 178);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerTest, ShopButtonOpensTheShopAndItsExitReturnsToPlay) {
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing);
        // The previous case's controller goes before the game it runs on.
        controller.reset();
        states.clear();
        start();
        if (typing) {
            activity(true);
        }
        pressAt(*app, 155, 178);
        ASSERT_EQ(state(), GameState::SHOP_SCENE);
        EXPECT_TRUE(controller->shop().isActive());
        // The keeper's box covers the controls and the status display brought up with the shop.
        EXPECT_EQ(app->stage.children().back().get(),
                  controller->shop().greetingBox().faceNode().parent());
        // Typing changes nothing while shopping.
        activity(!typing);
        runUntil([&] { return controller->shop().shopState() == ShopScene::ShopState::CAROUSEL; },
                 5000);
        ASSERT_EQ(controller->shop().shopState(), ShopScene::ShopState::CAROUSEL);
        EXPECT_EQ(state(), GameState::SHOP_SCENE);
        activity(typing);
        pressAt(*app, 33, 39);
        EXPECT_EQ(state(), typing ? GameState::ACTIVE : GameState::IDLE);
        EXPECT_FALSE(controller->shop().isActive());
    }
}

TEST_F(GameControllerTest, ShopButtonDuringTheCollapseLetsTheFallEndInTheRoom) {
    start(json{{"stamina", 1}});
    activity(true);
    runUntil([&] { return heroine().animationName() == "down"; }, 120000, SLOW_FRAME_MS);
    ASSERT_EQ(heroine().animationName(), "down");
    pressAt(*app, 155, 178);
    EXPECT_EQ(state(), GameState::ACTIVE);
    EXPECT_FALSE(controller->shop().isActive());
    runUntil([&] { return state() == GameState::ROOM_SCENE; }, 5000);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
}

TEST_F(GameControllerTest, LeavingTheRoomEmptyBlinksTheBattery) {
    start(json{{"stamina", 0}});
    run(FRAME_MS);
    ASSERT_EQ(state(), GameState::ROOM_SCENE);
    // The room's exit button.
    pressAt(*app, 33, 39);
    const auto& line = controller->status().batteryLine();
    // Hidden from 100 ms, shown again from 200 ms: probed between the steps.
    run(150);
    EXPECT_FALSE(line.visible());
    run(100);
    EXPECT_TRUE(line.visible());
    run(1000);
    EXPECT_TRUE(line.visible());
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_TRUE(controller->room().isActive());
}

TEST_F(GameControllerTest, APowerCellInTheRoomReplacesTheLiveStaminaAndChargingGoesOnFromIt) {
    start(json{{"stamina", 30}, {"itemQuantities", {{"power_cell", 1}}}});
    pressAt(*app, 85, 178);
    ASSERT_EQ(controller->room().shownItemIds(), std::vector<std::string_view>{"power_cell"});
    // Nine seconds of charging: 31, which the cell raises to 51.
    run(9000, SLOW_FRAME_MS);
    pressAt(*app, 70, 118);
    EXPECT_NEAR(controller->stamina(), 51, 1e-9);
    EXPECT_EQ(controller->status().batteryLine().text().substr(6), "51%");
    EXPECT_NEAR(store.values["stamina"].get<double>(), 51, 1e-9);
    EXPECT_EQ(store.values["itemQuantities"], json({{"power_cell", 0}}));
    EXPECT_TRUE(controller->room().shownItemIds().empty());
    run(9000, SLOW_FRAME_MS);
    EXPECT_NEAR(controller->stamina(), 52, 1e-9);
}

TEST_F(GameControllerTest, LeavingTheRoomWhileAPowerCellSavesKeepsTheCellsStamina) {
    start(json{{"stamina", 30}, {"itemQuantities", {{"power_cell", 1}}}});
    pressAt(*app, 85, 178);
    run(9000, SLOW_FRAME_MS);
    // The cell's write is held back while the room is left.
    host->hold(game::ops::STORE_SET);
    pressAt(*app, 70, 118);
    pressAt(*app, 33, 39);
    ASSERT_FALSE(controller->room().isActive());
    while (host->heldCount(game::ops::STORE_SET) > 0) {
        host->answer(game::ops::STORE_SET, nullptr);
        app->settle();
    }
    EXPECT_EQ(state(), GameState::IDLE);
    // The store applies its writes in the order they were made: the last stamina written is
    // what the file keeps.
    std::vector<double> staminaWrites;
    json lastCount;
    for (const auto& call : host->callsTo(game::ops::STORE_SET)) {
        if (call.args["key"] == "stamina") {
            staminaWrites.push_back(call.args["value"].get<double>());
        } else if (call.args["key"] == "itemQuantities") {
            lastCount = call.args["value"];
        }
    }
    ASSERT_FALSE(staminaWrites.empty());
    EXPECT_NEAR(staminaWrites.back(), 51, 1e-9);
    EXPECT_EQ(lastCount, json({{"power_cell", 0}}));
    EXPECT_NEAR(controller->stamina(), 51, 1e-9);
}

TEST_F(GameControllerTest, PressingThePcStandingInTheRoomOpensTheMiniGameOverIt) {
    start(json{{"stamina", 50}, {"purchasedItems", {"pc"}}});
    pressAt(*app, 85, 178);
    ASSERT_EQ(controller->room().shownItemIds(), std::vector<std::string_view>{"pc"});
    EXPECT_FALSE(controller->tetris().isActive());
    pressAt(*app, 30, 100);
    EXPECT_TRUE(controller->tetris().isActive());
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    EXPECT_TRUE(controller->room().isActive());
}

TEST_F(GameControllerTest, TheRoomPlaysItsOwnRainAndRadioAtTheVolumeAndLeavingSilencesThem) {
    start(json{{"stamina", 50}, {"purchasedItems", {"radio"}}});
    pressAt(*app, 85, 178);
    ASSERT_TRUE(controller->room().isActive());
    // Over the room only the close button, sound button, settings icon and status display.
    const auto& stage = app->stage.children();
    EXPECT_EQ(stage[stage.size() - 5].get(), &controller->room().view());
    pressAt(*app, 90, 110);
    using Sounding = engine::RecordingAudioEngine::Sounding;
    const std::vector<Sounding> music = app->audio.sounding();
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0], (Sounding{"./assets/sound/rain_room.mp3", true, 0.8}));
    EXPECT_TRUE(music[1].path.starts_with("./assets/radio/bgm")) << music[1].path;
    // The volume reaches the room's own gains at once.
    controller->getSoundManager().setVolume(0.3);
    for (const Sounding& sound : app->audio.sounding()) {
        EXPECT_EQ(sound.volume, 0.3) << sound.path;
    }
    pressAt(*app, 33, 39);
    EXPECT_EQ(state(), GameState::IDLE);
    EXPECT_FALSE(controller->room().isActive());
    EXPECT_EQ(app->audio.sounding(),
              (std::vector<Sounding>{{"./assets/sound/rain.mp3", true, 0.3}}));
}

TEST_F(GameControllerTest, TheBatteryShownFollowsTheDrainWhileTyping) {
    start(json{{"stamina", 50.01}});
    EXPECT_EQ(controller->status().battery(), 50);
    activity(true);
    run(2000);
    EXPECT_EQ(controller->status().battery(), 49);
    EXPECT_EQ(controller->status().batteryLine().style().fill, 0xFFFF00u);
}

TEST_F(GameControllerTest, SoundSwitchedOffInTheSettingsSilencesTheRainAndGreysTheButton) {
    start();
    host->on(game::ops::WINDOW_IS_ALWAYS_ON_TOP, [](const json&) { return json(false); });
    pressAt(*app, 16, 176);
    pressAt(*app, 170, 63);
    EXPECT_TRUE(app->audio.sounding().empty());
    EXPECT_EQ(store.writes, std::vector<std::string>{"soundEnabled=false"});
    pressAt(*app, 5, 5);
    app->runtime.render();
    // Grey at 0.4 over the dark plate: far from the red outline of sound on.
    EXPECT_LT(app->runtime.renderer().pixel(218, 178) >> 16 & 0xFF, 100u);
}

TEST_F(GameControllerTest, ThePcOpensTheMiniGameOverTheChargingRoomUntilItsExitIsPressed) {
    start(json{{"stamina", 50}});
    controller->enterRoom();
    controller->enterTetris();
    ASSERT_TRUE(controller->tetris().isActive());
    pressAt(*app, 120, 106);
    ASSERT_EQ(controller->tetris().state(), TetrisScene::State::PLAYING);
    // Typing, its keys included, leaves the state alone; the ticks run gravity and charging.
    activity(true);
    app->keys.keyDown("ArrowLeft");
    run(1100);
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    const auto piece = controller->tetris().rules().currentPiece();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->x, 3);
    EXPECT_EQ(piece->y, 1);
    EXPECT_GT(controller->stamina(), 50);

    pressAt(*app, 20, 17);
    EXPECT_FALSE(controller->tetris().isActive());
    EXPECT_EQ(state(), GameState::ROOM_SCENE);
    // Neither keys nor ticks reach the closed game.
    app->keys.keyDown("ArrowLeft");
    run(2000);
    EXPECT_EQ(controller->tetris().rules().currentPiece(), piece);
    EXPECT_EQ(states, std::vector{GameState::ROOM_SCENE});
}

}  // namespace
}  // namespace game
