/*
 * Opens the settings overlay on a test stage and checks both directions: the values passed in
 * against the pixels drawn, and presses against the callbacks they cause. The callbacks only
 * record into `changes` and `volumes`, so a dismiss does not close the overlay; a test closes it
 * by resetting the pointer. Pixels are read after render(), while presses and pointer moves need
 * none.
 */
#include "game/ui/settings_overlay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/scene/pixel_font.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

constexpr std::uint32_t SWITCH_ON_FILL = 0x330000;
constexpr std::uint32_t SWITCH_OFF_FILL = 0x222222;

class SettingsOverlayTest : public ::testing::Test, protected testing::UITestStage {
protected:
    void SetUp() override { engine::testing::registerPixelFont(); }

    // The new overlay is built before the assignment destroys the old one, so a test that opens
    // several must reset `overlay` in between, or both are on the stage for a moment.
    void open(SettingsOverlay::Values values = {true, 0.5, false}) {
        overlay = std::make_unique<SettingsOverlay>(
            app.stage, values,
            SettingsOverlay::Actions{
                .onSoundChange =
                    [this](bool on) { changes.push_back(on ? "sound on" : "sound off"); },
                .onVolumeChange = [this](double v) { volumes.push_back(v); },
                .onAlwaysOnTopChange =
                    [this](bool on) { changes.push_back(on ? "top on" : "top off"); },
                .onDismiss = [this] { changes.push_back("dismiss"); }});
    }

    // Packs the three channels as 0xRRGGBB to match the colour constants.
    std::uint32_t pixel(int x, int y) {
        const auto p = rgb(x, y);
        return std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | std::uint32_t(p.b);
    }

    std::unique_ptr<SettingsOverlay> overlay;
    std::vector<std::string> changes;
    std::vector<double> volumes;
};

TEST_F(SettingsOverlayTest, SwitchTracksAndKnobsShowEachRowsValue) {
    open({true, 0.5, false});
    render();
    // SOUND on at y 55 to 71, ON TOP off at y 111 to 127; tracks span x 150 to 186.
    const struct {
        int y;
        bool on;
    } rows[] = {{55, true}, {111, false}};
    for (const auto& [top, on] : rows) {
        // The track is 16 px high, so its middle row is top + 8 (63 for SOUND) and its last row
        // top + 15 (70). Its columns run from 150 to 185, the end 186 being excluded.
        const int mid = top + 8;
        EXPECT_EQ(pixel(150, mid), on ? 0xFF0000u : 0x666666u) << "left outline, row " << top;
        EXPECT_EQ(pixel(185, mid), on ? 0xFF0000u : 0x666666u) << "right outline, row " << top;
        EXPECT_EQ(pixel(168, top), on ? 0xFF0000u : 0x666666u) << "top outline, row " << top;
        EXPECT_EQ(pixel(168, top + 15), on ? 0xFF0000u : 0x666666u) << "bottom, row " << top;
        EXPECT_NE(pixel(149, mid), pixel(150, mid));
        EXPECT_NE(pixel(186, mid), pixel(185, mid));
        EXPECT_NE(pixel(168, top - 1), pixel(168, top));
        EXPECT_NE(pixel(168, top + 16), pixel(168, top + 15));
        // The knob: centred at x 176 when on, 160 when off, radius 5; the track's fill beside.
        const int knob = on ? 176 : 160;
        // The place the knob would take in the other state, where the bare track must show.
        const int other = on ? 160 : 176;
        EXPECT_EQ(pixel(knob, mid), on ? 0xFF0000u : 0x666666u);
        EXPECT_EQ(pixel(knob + 4, mid), on ? 0xFF0000u : 0x666666u);
        EXPECT_EQ(pixel(other, mid), on ? SWITCH_ON_FILL : SWITCH_OFF_FILL);
    }
}

TEST_F(SettingsOverlayTest, SliderKnobSitsAtTheValueAlongTheTrack) {
    for (const double volume : {0.0, 0.5, 1.0}) {
        open({true, volume, false});
        render();
        // The track is 60 px long from x 150, so the three volumes put the knob at 150, 180 and
        // 210.
        const int knob = 150 + static_cast<int>(60 * volume);
        EXPECT_EQ(pixel(knob, 91), 0xFF0000u) << volume;
        EXPECT_EQ(pixel(knob + 5, 91), 0xFF0000u) << volume;
        EXPECT_EQ(pixel(knob - 5, 91), 0xFF0000u) << volume;
        // Row 84 is 7 px above the centre, one more than the radius.
        EXPECT_NE(pixel(knob, 84), 0xFF0000u) << "the knob's radius is 6";
        // The track's outline spans x 150 to 210, y 87 to 95, away from the knob.
        const int away = volume < 0.5 ? 200 : 160;
        // Left of the knob the filled part covers the outline as well. At volume 0.5 the probe at
        // 160 is left of the knob at 180 and reads 0x330000; at 0 the probe at 200 is right of the
        // knob at 150 and reads grey.
        EXPECT_EQ(pixel(away, 87), volume > 0 && away < knob ? 0x330000u : 0x666666u);
        EXPECT_NE(pixel(away, 86), pixel(away, 87));
        EXPECT_EQ(pixel(away, 91), away < knob ? 0x330000u : 0x222222u) << volume;
        overlay.reset();
    }
    // At 0.25 the knob is centred at x 165 and reaches no further than 171, so the track's right
    // end can be probed without it.
    open({true, 0.25, false});
    render();
    EXPECT_EQ(pixel(209, 91), 0x666666u);
    EXPECT_NE(pixel(210, 91), 0x666666u);
}

TEST_F(SettingsOverlayTest, PressesOnRowsChangeThemAndEverythingElseDismisses) {
    open({true, 0.5, false});
    const struct {
        double x;
        double y;
        const char* change;
    } cases[] = {
        {170, 63, "sound off"},  // the SOUND track
        {30, 60, "sound on"},    // the word "SOUND"
        {30, 116, "top on"},     // the word "ON TOP"
        {160, 119, "top off"},   // the ON TOP knob
        {40, 30, "dismiss"},     // the title "SETTINGS"
        {110, 63, "dismiss"},    // between a label and its switch
        {5, 5, "dismiss"},       // the margin
        {16, 176, "dismiss"},    // over the settings icon's place
        {120, 77, "dismiss"},    // between two rows
    };
    // One overlay takes all the presses, so the order of the rows matters: the sound goes off and
    // then on, ON TOP on and then off. The secondary button is used to show that the controls do
    // not depend on the primary one.
    for (const auto& [x, y, change] : cases) {
        changes.clear();
        press(x, y, engine::PointerEvent::SECONDARY);
        EXPECT_EQ(changes, std::vector<std::string>{change}) << "at (" << x << ", " << y << ")";
    }
    EXPECT_TRUE(volumes.empty());
}

// The volume is (x − 150) / 60 held between 0 and 1: x 165 gives 0.25, x 30 would give −2 and
// becomes 0. The press at 214 relies on the one before it, which left the knob centred at 209 and
// so reaching 215; from the opening value 0.8 the knob, at 198, would end at 204.
TEST_F(SettingsOverlayTest, SliderTakesThePressedPlaceHeldToItsEnds) {
    open({true, 0.8, false});
    const struct {
        double x;
        double y;
        double volume;
    } cases[] = {
        {180, 91, 0.5},        // the track's middle
        {30, 88, 0},           // the word "VOLUME"
        {150, 91, 0},          // the track's left end
        {209, 91, 59.0 / 60},  // its last pixel: x 210 lies just past the track
        {214, 91, 1},          // the knob, past the right end
        {165, 91, 0.25},
    };
    for (const auto& [x, y, volume] : cases) {
        volumes.clear();
        press(x, y);
        ASSERT_EQ(volumes.size(), 1u) << "at (" << x << ", " << y << ")";
        EXPECT_DOUBLE_EQ(volumes[0], volume);
        // The overlay's own values must follow too, not just the callback.
        EXPECT_DOUBLE_EQ(overlay->values().volume, volume);
    }
    // Moving with the button held changes nothing.
    volumes.clear();
    app.pointer.pointerMove(200, 91);
    EXPECT_TRUE(volumes.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(SettingsOverlayTest, DimBackgroundCoversTheStageAndKeepsTheArrow) {
    open();
    render();
    // Black at 0.85 over the backdrop: 200 × 0.15.
    EXPECT_EQ(rgb(5, 5).g, 30);
    EXPECT_EQ(rgb(230, 180).g, 30);
    // The dimmed area reacts to a press by dismissing, yet it keeps the default cursor; only a
    // control such as the SOUND track shows the hand.
    app.pointer.pointerMove(5, 5);
    EXPECT_EQ(app.pointer.cursor(), engine::Cursor::Default);
    app.pointer.pointerMove(170, 63);
    EXPECT_EQ(app.pointer.cursor(), engine::Cursor::Pointer);
}

TEST_F(SettingsOverlayTest, DestroyingTheOverlayTakesAllOfItOffTheStage) {
    // The stage already holds the test's own content, so the count is compared with what was there
    // before.
    const auto before = app.stage.children().size();
    open();
    EXPECT_EQ(app.stage.children().size(), before + 1);
    overlay.reset();
    EXPECT_EQ(app.stage.children().size(), before);
    render();
    EXPECT_TRUE(bare(5, 5));
}

}  // namespace
}  // namespace game
