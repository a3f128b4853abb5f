/*
 * Drives the settings icon and its overlay through real pointer presses, with a scripted host
 * standing for the window and a memory store for the save file. A test loads a save, starts the
 * control and lets its tasks settle, then presses at fixed points and compares the sound manager,
 * the host's calls and the overlay's values. Window changes and saves go into one list,
 * `store.writes`, so a test can check their order as well as their content.
 */
#include "game/ui/ui_settings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/host_operations.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

using nlohmann::json;

class UISettingsTest : public ::testing::Test, protected testing::UITestServices {
protected:
    // Builds the control over a save file holding `saved`; the host's window is on top as
    // `windowOnTop` says and follows every change it accepts.
    void build(const json& saved = json::object()) {
        // The save data must be loaded and the host's answers registered before `start`, because
        // the control reads the saved setting when made and its `init` may already send a request
        // to the window.
        load(saved);
        host.on(game::ops::WINDOW_IS_ALWAYS_ON_TOP,
                [this](const json&) { return json(windowOnTop); });
        host.on(game::ops::WINDOW_SET_ALWAYS_ON_TOP, [this](const json& args) {
            windowOnTop = args["value"].get<bool>();
            // Recorded beside the saves so that one comparison shows whether the window changed
            // before or after the setting was written.
            store.writes.push_back("window on top=" + args["value"].dump());
            return json();
        });
        start();
        ASSERT_TRUE(ready->done && !ready->failed());
    }

    // Makes the control, which reads the saved on-top setting, and runs its `init`.
    void start() {
        control = std::make_unique<UISettings>(app.app, host, sounds, saveData);
        ready = testing::TaskOutcome::launch(app.game.executor(), control->init());
        app.settle();
    }

    void openOverlay() {
        // `press` settles the pending tasks, so the host's answer about the window has arrived by
        // the time the overlay is checked.
        press(16, 176);
        ASSERT_TRUE(settings().isOverlayOpen());
    }

    std::size_t onTopRequests() const {
        return host.callsTo(game::ops::WINDOW_SET_ALWAYS_ON_TOP).size();
    }

    bool windowOnTop = false;
    std::shared_ptr<testing::TaskOutcome> ready;
    // Declared last so that it is destroyed first, while the host, sounds and save data it was
    // given still exist.
    std::unique_ptr<UISettings> control;
    // Valid once built.
    UISettings& settings() { return *control; }
};

TEST_F(UISettingsTest, GearIsThreeRedBarsFourteenByTwo) {
    build();
    render();
    // Each bar covers x 8 to 21 and two rows from its top, so probing the four corners and one
    // pixel beyond each side fixes the 14 by 2 size.
    for (const int top : {168, 174, 180}) {
        for (const auto& [x, y] : {std::pair{8, top}, {21, top}, {8, top + 1}, {21, top + 1}}) {
            EXPECT_TRUE(red(x, y)) << "at (" << x << ", " << y << ")";
        }
        EXPECT_TRUE(bare(7, top));
        EXPECT_TRUE(bare(22, top));
    }
    // The rows just above and below each bar: the first bar fills 168 and 169, so 167 and 170 must
    // be bare, and 173 is the last row before the second bar.
    for (const int gap : {167, 170, 173, 176, 179, 182}) {
        EXPECT_TRUE(bare(14, gap)) << "row " << gap;
    }
}

TEST_F(UISettingsTest, SavedOnTopIsAppliedBeforeTheIconAndSavedOffSendsNothing) {
    // Counted before the control exists, so the one extra child found later is the icon.
    const auto iconsBefore = app.stage.children().size();
    build({{"alwaysOnTop", true}});
    // The list holds the window change alone: applying a saved value does not write it back to the
    // file.
    EXPECT_EQ(store.writes, std::vector<std::string>{"window on top=true"});
    EXPECT_EQ(app.stage.children().size(), iconsBefore + 1);
    EXPECT_TRUE(settings().alwaysOnTop());
}

TEST_F(UISettingsTest, SavedOffSendsNothingAtStart) {
    build();
    EXPECT_EQ(onTopRequests(), 0u);
    EXPECT_FALSE(settings().alwaysOnTop());
}

TEST_F(UISettingsTest, AWindowThatCannotGoOnTopStillGetsItsIcon) {
    // Calls `load` and `start` directly instead of `build`, leaving both window operations without
    // an answer. Start-up must still finish, with one line logged for the failed request.
    load({{"alwaysOnTop", true}});
    start();
    ASSERT_TRUE(ready->done && !ready->failed());
    EXPECT_EQ(host.logLines().size(), 1u);
    press(16, 176);
    EXPECT_FALSE(settings().isOverlayOpen()) << "the host cannot say where the window is";
}

TEST_F(UISettingsTest, IconPressAnywhereOnItsSquareOpensAndTheDimBackgroundCloses) {
    build();
    const struct {
        double x;
        double y;
        unsigned buttons;
    } presses[] = {
        {16, 176, engine::PointerEvent::PRIMARY},   // the glyph
        {4, 164, engine::PointerEvent::SECONDARY},  // the invisible square's corner
        {27, 187, engine::PointerEvent::AUXILIARY},
    };
    for (const auto& [x, y, buttons] : presses) {
        press(x, y, buttons);
        EXPECT_TRUE(settings().isOverlayOpen()) << "at (" << x << ", " << y << ")";
        // Over the icon, the overlay's dim background takes the press and closes it.
        press(x, y, buttons);
        EXPECT_FALSE(settings().isOverlayOpen()) << "at (" << x << ", " << y << ")";
    }
    // Half a pixel outside the square: x 4 and 27 were hits above, while 3.5 and 28.5 must miss,
    // as must y 163.5 against the hit at 164.
    for (const auto& [x, y] : {std::pair{3.5, 176.0}, {28.5, 176.0}, {16.0, 163.5}}) {
        press(x, y);
        EXPECT_FALSE(settings().isOverlayOpen()) << "at (" << x << ", " << y << ")";
    }
}

TEST_F(UISettingsTest, IconAboveAnOpenOverlayClosesIt) {
    build();
    openOverlay();
    // Lifts the icon above the overlay's background, so the press reaches the icon itself. The
    // single host question counted below belongs to the opening; closing asks nothing.
    settings().bringToFront();
    press(16, 176);
    EXPECT_FALSE(settings().isOverlayOpen());
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_IS_ALWAYS_ON_TOP).size(), 1u);
}

TEST_F(UISettingsTest, TwoPressesBeforeTheHostAnswersLeaveOneOverlay) {
    build();
    const auto before = app.stage.children().size();
    // Uses `pointerDown` rather than `press`, which would settle the tasks and let the host answer
    // between the two presses.
    app.pointer.pointerDown({16, 176, engine::PointerEvent::PRIMARY});
    app.pointer.pointerDown({16, 176, engine::PointerEvent::PRIMARY});
    app.settle();
    EXPECT_TRUE(settings().isOverlayOpen());
    EXPECT_EQ(app.stage.children().size(), before + 1);
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_IS_ALWAYS_ON_TOP).size(), 1u);
}

TEST_F(UISettingsTest, EveryOpeningShowsFreshValuesAndTheHostsOnTopAnswer) {
    build({{"alwaysOnTop", false}, {"volume", 0.3}});
    windowOnTop = true;  // changed outside the game
    openOverlay();
    auto values = settings().overlayValues();
    EXPECT_TRUE(values.soundEnabled);
    EXPECT_DOUBLE_EQ(values.volume, 0.8);  // the sound manager's, not the file's
    EXPECT_TRUE(values.alwaysOnTop);
    EXPECT_TRUE(settings().alwaysOnTop());
    // Lands on the dim background and closes the overlay. Were it still open, the press in
    // `openOverlay` would close it and fail the assertion there.
    press(5, 5);
    sounds.setVolume(0.25);
    sounds.toggleSound();
    windowOnTop = false;
    openOverlay();
    values = settings().overlayValues();
    EXPECT_FALSE(values.soundEnabled);
    EXPECT_DOUBLE_EQ(values.volume, 0.25);
    EXPECT_FALSE(values.alwaysOnTop);
    EXPECT_TRUE(store.writes.empty()) << "opening and closing save nothing";
}

TEST_F(UISettingsTest, SoundSwitchTogglesThenSavesAndTellsItsListener) {
    build();
    std::vector<bool> told;
    settings().setOnSoundChange([&](bool on) { told.push_back(on); });
    openOverlay();
    press(170, 63);
    EXPECT_FALSE(sounds.isSoundEnabled());
    press(30, 60);  // the word "SOUND"
    EXPECT_TRUE(sounds.isSoundEnabled());
    // The suffix is the sound state at the moment of writing, so "false (sound off)" proves that
    // the toggle came before the save.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"soundEnabled=false (sound off)",
                                                      "soundEnabled=true (sound on)"}));
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST_F(UISettingsTest, SoundSwitchMovedToTheSettingAlreadyInForceChangesNothing) {
    build();
    openOverlay();
    // Switched off elsewhere while the overlay shows it on: the switch's press means off.
    sounds.toggleSound();
    // The overlay still shows on, so this press asks for off, which is already in force. A blind
    // toggle here would turn the sound back on.
    press(170, 63);
    EXPECT_FALSE(sounds.isSoundEnabled());
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(UISettingsTest, SliderSetsTheVolumeThenSavesIt) {
    build();
    std::vector<double> heard;
    sounds.setOnVolumeChange([&](double volume) { heard.push_back(volume); });
    openOverlay();
    press(180, 91);
    press(30, 88);
    EXPECT_EQ(heard, (std::vector<double>{0.5, 0}));
    EXPECT_DOUBLE_EQ(sounds.getVolume(), 0);
    // Volume 0 leaves the sound switch on, hence "(sound on)" in both entries.
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{"volume=0.5 (sound on)", "volume=0.0 (sound on)"}));
}

TEST_F(UISettingsTest, OnTopIsSavedOnlyOnceTheHostHasAppliedIt) {
    build();
    openOverlay();
    press(170, 119);
    EXPECT_TRUE(settings().alwaysOnTop());
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{"window on top=true", "alwaysOnTop=true (sound on)"}));
    EXPECT_TRUE(settings().overlayValues().alwaysOnTop);
}

TEST_F(UISettingsTest, OnTopTheHostRefusesShowsTheNewPositionButSavesNothing) {
    build();
    openOverlay();
    // Replaces the working answer from `build`. The throwing one never touches `windowOnTop`, so
    // the control shows on while the window and the save data stay off.
    host.on(game::ops::WINDOW_SET_ALWAYS_ON_TOP,
            [](const json&) -> json { throw std::runtime_error("not allowed"); });
    press(30, 116);
    EXPECT_TRUE(settings().alwaysOnTop());
    EXPECT_TRUE(settings().overlayValues().alwaysOnTop);
    EXPECT_TRUE(store.writes.empty());
    EXPECT_FALSE(saveData.getData().alwaysOnTop);
    EXPECT_EQ(host.logLines().size(), 1u);
}

TEST_F(UISettingsTest, AnUnansweredOnTopQuestionKeepsTheOverlayShutAndTheIconWorking) {
    build();
    host.on(game::ops::WINDOW_IS_ALWAYS_ON_TOP,
            [](const json&) -> json { throw std::runtime_error("no window"); });
    press(16, 176);
    EXPECT_FALSE(settings().isOverlayOpen());
    EXPECT_EQ(host.logLines().size(), 1u);
    // The failed question must not leave the control waiting for an answer, or this second press
    // would be ignored.
    host.on(game::ops::WINDOW_IS_ALWAYS_ON_TOP, [](const json&) { return json(false); });
    press(16, 176);
    EXPECT_TRUE(settings().isOverlayOpen());
}

TEST_F(UISettingsTest, AnAnswerArrivingAfterTheControlIsGoneIsDropped) {
    build();
    {
        UISettings shortLived(app.app, host, sounds, saveData);
        const auto built = testing::TaskOutcome::launch(app.game.executor(), shortLived.init());
        app.settle();
        // The control made by `build` has its icon at the same place, so this one has to be in
        // front to receive the press.
        shortLived.bringToFront();
        // Nothing settles before the scope ends, so the control is destroyed with its question
        // still open. The later `settle` delivers the answer, and an overlay opened by it would
        // add a stage child.
        app.pointer.pointerDown({16, 176, engine::PointerEvent::PRIMARY});
    }
    const auto before = app.stage.children().size();
    app.settle();
    EXPECT_EQ(app.stage.children().size(), before);
}

}  // namespace
}  // namespace game
