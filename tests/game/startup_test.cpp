/*
 * Runs start-up from reading the save data through the title to the beginning of play, on a
 * virtual clock and against a fake host. The host answers store and window calls and records them,
 * so cases judge the order and number of calls as well as the picture. Presses at fixed stage
 * points work the SOUND, START and close controls. Fixture variants each take one file out of the
 * packed content and check that the failure is logged and that start-up stops, or goes on where it
 * can.
 */
#include "game/startup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_loader.hpp"
#include "engine/assets/asset_table.hpp"
#include "engine/assets/embedded_assets.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/random/random_source.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "game/game_controller.hpp"
#include "game/host_error.hpp"
#include "game/pixel_font.hpp"
#include "game/screen_size.hpp"
#include "tests/game/fake_host.hpp"

namespace game {
namespace {

using nlohmann::json;

constexpr unsigned PRIMARY = engine::PointerEvent::PRIMARY;
constexpr unsigned SECONDARY = engine::PointerEvent::SECONDARY;

// The embedded content without the files whose paths are given.
std::vector<engine::AssetEntry> contentWithout(std::vector<std::string_view> missing) {
    std::vector<engine::AssetEntry> entries;
    for (const auto& entry : engine::embeddedAssets()) {
        const std::string_view path(entry.path, entry.pathLength);
        // Paths are compared whole, so a misspelt one removes nothing and the case would run on
        // the full content.
        if (std::find(missing.begin(), missing.end(), path) == missing.end()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// Members are built in the order they are declared: the runtime takes the clock, random source and
// table, the host takes the runtime's executor, and Startup takes both. Changing that order would
// hand out objects that do not exist yet.
class StartupTest : public ::testing::Test {
protected:
    explicit StartupTest(std::span<const engine::AssetEntry> content = engine::embeddedAssets())
        : table(content) {
        host.on(game::ops::STORE_LOAD, [](const json&) { return 1; });
        host.on(game::ops::STORE_GET, [this](const json& args) {
            // Noted at the moment of each read, because by the time a case looks, the title is
            // already on the stage.
            storeReadWithStageEmpty.push_back(runtime.app().stage.children().empty());
            const auto found = saved.find(args["key"].get<std::string>());
            // The answer is a pair of value and found flag, so a key that was never saved differs
            // from one saved as null.
            return found == saved.end() ? json::array({nullptr, false})
                                        : json::array({found->second, true});
        });
        host.on(game::ops::STORE_SET, [](const json&) { return json(); });
        host.on(game::ops::WINDOW_START_DRAGGING, [](const json&) { return json(); });
        host.on(game::ops::WINDOW_CLOSE, [](const json&) { return json(); });
    }

    void run() {
        // run() is a coroutine: spawning starts it and runPending() carries it on. The frame after
        // that gives titleShown() a picture to read.
        engine::spawn(runtime.executor().executor(), startup.run());
        runtime.runPending();
        frame();
    }

    void frame() {
        runtime.tick();
        runtime.render();
    }

    void press(double x, double y, unsigned buttons = PRIMARY) {
        runtime.pointer().pointerDown({x, y, buttons});
        // Work set off by the press, such as saving and then starting play, is run here before the
        // press returns.
        runtime.runPending();
    }

    // Counts attempts, not successes: a write that the host refuses is listed too, in call order.
    std::vector<json> soundWrites() const {
        std::vector<json> values;
        for (const auto& call : host.callsTo(game::ops::STORE_SET)) {
            if (call.args["key"] == "soundEnabled") {
                values.push_back(call.args["value"]);
            }
        }
        return values;
    }

    // Reads the last rendered picture, so after a change call frame() first.
    bool titleShown() { return (runtime.renderer().pixel(53, 50) & 0xFFFFFF) == 0xFF0000; }

    engine::VirtualClock clock;
    engine::RandomSource random{1};
    engine::AssetTable table;
    engine::GameRuntime runtime{clock, random, table, SCREEN_SIZE};
    FakeHost host{runtime.executor().executor()};
    Startup startup{runtime.app(), host};
    std::map<std::string, json> saved;
    std::vector<bool> storeReadWithStageEmpty;
};

TEST_F(StartupTest, ReadsTheSaveDataBeforeShowingTheTitle) {
    saved["soundEnabled"] = false;
    run();
    ASSERT_TRUE(titleShown());
    // One entry per store read. The count also keeps the next check honest, since all_of() is true
    // for an empty list; reading one more key at start-up changes it.
    EXPECT_EQ(storeReadWithStageEmpty.size(), 8u);
    EXPECT_TRUE(std::all_of(storeReadWithStageEmpty.begin(), storeReadWithStageEmpty.end(),
                            [](bool empty) { return empty; }));
    // The saved choice is the title's: SOUND starts off.
    EXPECT_NE(runtime.renderer().pixel(80, 100) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(StartupTest, DragRuleMovesTheWindowOnlyForPrimaryPressesOutsideControls) {
    run();
    const struct {
        double x;
        double y;
        unsigned buttons;
        bool drags;
    } cases[] = {
        {20, 100, PRIMARY, true},               // the cover
        {120, 50, PRIMARY, true},               // the title text
        {85, 157, PRIMARY, true},               // START's empty middle
        {20, 100, SECONDARY, false},            // secondary button
        {20, 100, PRIMARY | SECONDARY, false},  // both buttons
        {88, 103, PRIMARY, false},              // the SOUND box
    };
    for (const auto& c : cases) {
        // The host's record grows over the whole case, so each press is judged by the difference.
        const auto before = host.callsTo(game::ops::WINDOW_START_DRAGGING).size();
        press(c.x, c.y, c.buttons);
        EXPECT_EQ(host.callsTo(game::ops::WINDOW_START_DRAGGING).size() - before, c.drags ? 1u : 0u)
            << "at (" << c.x << ", " << c.y << ") with buttons " << c.buttons;
    }
    EXPECT_EQ(startup.controller(), nullptr) << "START's empty middle started the game";
}

TEST_F(StartupTest, StartSavesTheChoiceThenReplacesTheTitleWithPlay) {
    run();
    GameController* created = nullptr;
    // The hook runs between saving and play, the one point where a case can see that the write has
    // been made and the update check has not.
    startup.onControllerCreated([&](GameController& controller) {
        created = &controller;
        EXPECT_EQ(soundWrites(), std::vector<json>{false}) << "the choice is saved first";
        EXPECT_TRUE(host.callsTo(game::ops::UPDATER_CHECK).empty()) << "checked before play";
    });
    // Nothing is saved, so the sound starts on, and this press makes the choice false.
    press(88, 103);  // SOUND off
    EXPECT_TRUE(soundWrites().empty()) << "toggling saves nothing";
    press(120, 157);
    // By now play has begun; another write, controller or update check would show in the checks
    // below.
    press(120, 157);  // a second START changes nothing
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created, startup.controller());
    EXPECT_TRUE(startup.playing());
    EXPECT_EQ(soundWrites(), std::vector<json>{false});
    EXPECT_EQ(created->state(), GameState::IDLE);
    EXPECT_EQ(host.callsTo(game::ops::UPDATER_CHECK).size(), 1u)
        << "one update check once play begins";
    frame();
    EXPECT_FALSE(titleShown());
    EXPECT_TRUE(host.logLines().empty());
}

TEST_F(StartupTest, StartWithoutTouchingSoundSavesTheLoadedChoiceAgain) {
    saved["soundEnabled"] = false;
    run();
    press(120, 157);
    // The loaded value is written back although nobody changed it, so START does not depend on a
    // toggle.
    EXPECT_EQ(soundWrites(), std::vector<json>{false});
    EXPECT_TRUE(startup.playing());
}

TEST_F(StartupTest, AFailedSaveOfTheSoundChoiceIsLoggedAndStartWorksAgain) {
    run();
    // A body that only throws would give the lambda the return type void, hence the explicit json.
    host.on(game::ops::STORE_SET, [](const json&) -> json { throw HostError("disk full"); });
    press(88, 103);  // SOUND off
    press(120, 157);
    EXPECT_EQ(soundWrites(), std::vector<json>{false});
    EXPECT_FALSE(startup.playing());
    // The save comes before the controller, so a refused save leaves no half-started game and the
    // title stays usable.
    EXPECT_EQ(startup.controller(), nullptr);
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("disk full"), std::string::npos);
    frame();
    EXPECT_TRUE(titleShown());
    // The store takes writes again: the next START saves the choice and play begins.
    host.on(game::ops::STORE_SET, [](const json&) { return json(); });
    press(120, 157);
    // The refused attempt and the new one are both listed, and the second still carries the choice
    // made before the failure.
    EXPECT_EQ(soundWrites(), (std::vector<json>{false, false}));
    EXPECT_TRUE(startup.playing());
    frame();
    EXPECT_FALSE(titleShown());
}

TEST_F(StartupTest, CloseOnTheTitleLeavesTheSavedChoiceAlone) {
    run();
    press(88, 103);
    // Closing does not save: the toggle above is lost, as the choice is written only at START.
    press(224, 12);
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_CLOSE).size(), 1u);
    EXPECT_TRUE(soundWrites().empty());
    EXPECT_EQ(startup.controller(), nullptr);
}

TEST_F(StartupTest, AStoreThatCannotBeOpenedStopsStartUpWithALogLine) {
    host.on(game::ops::STORE_LOAD, [](const json&) -> json { throw HostError("disk on fire"); });
    run();
    // With no store there are no settings to show, so the title is not built at all and the single
    // log line carries the host's reason.
    EXPECT_TRUE(runtime.app().stage.children().empty());
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("disk on fire"), std::string::npos);
    // The drag rule is already in force.
    press(20, 100);
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_START_DRAGGING).size(), 1u);
}

struct StartupWithoutCoverTest : StartupTest {
    static const std::vector<engine::AssetEntry>& content() {
        // The base constructor takes a span, which does not own its entries, and it runs before
        // any member of this struct would exist. A static vector is ready in time and outlives the
        // table.
        static const auto entries = contentWithout({"/assets/background/cover.png"});
        return entries;
    }
    StartupWithoutCoverTest() : StartupTest(content()) {}
};

TEST_F(StartupWithoutCoverTest, NoTitleAndTheFailureIsLogged) {
    run();
    // The title is not shown half built: without its cover the stage stays empty.
    EXPECT_TRUE(runtime.app().stage.children().empty());
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("cover"), std::string::npos);
}

struct StartupWithoutHeroineTest : StartupTest {
    static const std::vector<engine::AssetEntry>& content() {
        static const auto entries = contentWithout({"/assets/character/gal/main.png"});
        return entries;
    }
    StartupWithoutHeroineTest() : StartupTest(content()) {}
};

// The title does not need the missing picture, so the fault shows only after START. By then the
// choice has been saved, hence the one write, but play and its update check must not follow.
TEST_F(StartupWithoutHeroineTest, AFailingControllerInitIsLoggedAndPlayDoesNotBegin) {
    run();
    press(120, 157);
    EXPECT_FALSE(startup.playing());
    EXPECT_TRUE(host.callsTo(game::ops::UPDATER_CHECK).empty());
    EXPECT_EQ(soundWrites().size(), 1u);
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("cannot start play"), std::string::npos);
}

struct StartupWithoutFontTest : StartupTest {
    static const std::vector<engine::AssetEntry>& content() {
        static const auto entries = contentWithout({"/assets/fonts/PressStart2P.woff2"});
        return entries;
    }
    StartupWithoutFontTest() : StartupTest(content()) {}
};

TEST_F(StartupWithoutFontTest, TheMissingFaceIsLoggedAndTheTitleStillShows) {
    run();
    // The face is optional, unlike the cover: its absence costs one log line, not the title.
    EXPECT_TRUE(titleShown());
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find(PIXEL_FONT_PATH), std::string::npos);
}

TEST(StartupFontTest, ThePixelFaceIsRegisteredFromThePackedContentOnly) {
    const engine::AssetTable packed(engine::embeddedAssets());
    EXPECT_TRUE(Startup::registerPixelFont(engine::AssetLoader(packed)));
    // Without the file the table answers with the start page, which is not a font.
    const auto entries = contentWithout({"/assets/fonts/PressStart2P.woff2"});
    const engine::AssetTable withoutFont(entries);
    // Finding some data under the path is not enough; registration has to fail when the data is no
    // font.
    EXPECT_FALSE(Startup::registerPixelFont(engine::AssetLoader(withoutFont)));
}

}  // namespace
}  // namespace game
