/*
 * Checks the sound button by its pixels and by its effect on the sound manager and the save file.
 * `build` brings the file and the manager to the same setting before the button is initialised and
 * drawn. After that a press should toggle the sound, redraw the button and save, while a change
 * made directly on the manager needs a `refresh` to show.
 */
#include "game/ui/ui_sound_buttons.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

class UISoundButtonsTest : public ::testing::Test, protected testing::UITestServices {
protected:
    // The button over a save file and a sound manager with sound on or off.
    void build(bool soundOn) {
        load({{"soundEnabled", soundOn}});
        // The manager starts with sound on and does not follow the loaded file here, so the off
        // case needs a toggle to make the two agree.
        if (!soundOn) {
            sounds.toggleSound();
        }
        button.init();
        render();
    }

    // The plate's outline colour halfway down its left edge, and whether the "S" shows red.
    engine::testing::Rgb outline() { return rgb(218, 178); }
    // Scans the 14 by 14 pixels inside the outline. The outline's blended red is not pure red, so
    // it could not pass for the glyph.
    int redInPlate() {
        int count = 0;
        for (int y = 171; y < 185; ++y) {
            for (int x = 219; x < 233; ++x) {
                count += red(x, y) ? 1 : 0;
            }
        }
        return count;
    }

    UISoundButtons button{app.app, host, sounds, saveData};
};

TEST_F(UISoundButtonsTest, RedWhenSoundIsOnAndGreyWhenOff) {
    build(true);
    // Red at 0.8 over the black plate at 0.7 over the backdrop.
    EXPECT_EQ(outline().r, 216);
    // Black at 0.7 over the backdrop's 200 leaves 60. Red at 0.8 over that gives 204 + 12 = 216
    // for red and 12 for green.
    EXPECT_EQ(outline().g, 12);
    EXPECT_GT(redInPlate(), 0);
    // The plate covers x 218 to 234 and y 170 to 186, and nothing outside.
    for (const auto& [x, y] : {std::pair{217, 178}, {234, 178}, {226, 169}, {226, 186}}) {
        EXPECT_TRUE(bare(x, y)) << "at (" << x << ", " << y << ")";
    }
    EXPECT_FALSE(bare(233, 178));
    EXPECT_FALSE(bare(226, 185));
}

TEST_F(UISoundButtonsTest, SoundOffAtStartShowsTheGreyLook) {
    build(false);
    const auto grey = outline();
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_EQ(redInPlate(), 0);
}

TEST_F(UISoundButtonsTest, EachPressTogglesRedrawsAndSavesAfterTheToggle) {
    build(true);
    const struct {
        double x;
        double y;
        unsigned buttons;
        // Sound starts on, so three presses must leave it off, on and off again.
        bool soundAfter;
    } presses[] = {
        {226, 178, engine::PointerEvent::PRIMARY, false},
        {219, 171, engine::PointerEvent::SECONDARY, true},
        {232, 184, engine::PointerEvent::AUXILIARY, false},
    };
    std::vector<std::string> expected;
    for (const auto& [x, y, buttons, soundAfter] : presses) {
        press(x, y, buttons);
        render();
        EXPECT_EQ(sounds.isSoundEnabled(), soundAfter);
        EXPECT_EQ(redInPlate() > 0, soundAfter) << "at (" << x << ", " << y << ")";
        // The suffix is taken when the write goes out, so it matches the new value only if the
        // toggle came first.
        expected.push_back(std::string("soundEnabled=") +
                           (soundAfter ? "true (sound on)" : "false (sound off)"));
    }
    EXPECT_EQ(store.writes, expected);
    EXPECT_FALSE(saveData.getData().soundEnabled);
}

TEST_F(UISoundButtonsTest, PressesBesideTheButtonDoNothing) {
    build(true);
    // These points lie one or two pixels beyond the plate's left, right and top edges.
    for (const auto& [x, y] : {std::pair{216.0, 178.0}, {235.0, 178.0}, {226.0, 168.0}}) {
        press(x, y);
    }
    EXPECT_TRUE(sounds.isSoundEnabled());
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(UISoundButtonsTest, RefreshFollowsAChangeMadeElsewhere) {
    build(true);
    sounds.toggleSound();
    button.refresh();
    render();
    EXPECT_EQ(redInPlate(), 0);
}

TEST_F(UISoundButtonsTest, AFailedSaveIsLoggedAndTheNewLookStays) {
    build(true);
    // Set after `build`, so loading is unaffected and the press's save is the write that fails.
    // The toggle is not undone: sound stays off and one line is logged.
    store.failWrites = true;
    press(226, 178);
    render();
    EXPECT_FALSE(sounds.isSoundEnabled());
    EXPECT_EQ(redInPlate(), 0);
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("sound setting"), std::string::npos);
}

}  // namespace
}  // namespace game
