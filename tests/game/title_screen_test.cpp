/*
 * Runs the real title screen in a game runtime with the embedded assets, a virtual clock and a
 * fake host, then checks it by reading rendered pixels and sending pointer presses. Each test
 * first calls show(), which runs init to its end and draws a frame; presses then go through
 * pressAt(), which tells their effect from what changed in the title, the host's call list and the
 * start callback. A change made by a press reaches the pixels only after another frame().
 */
#include "game/title_screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_table.hpp"
#include "engine/assets/embedded_assets.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/random/random_source.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "game/screen_size.hpp"
#include "game/startup.hpp"
#include "tests/game/fake_host.hpp"

namespace game {
namespace {

using nlohmann::json;

constexpr std::uint32_t RED = 0xFF0000;

// One pixel and whether it must be exactly RED; a blended, partly red pixel counts as not red.
struct Probe {
    int x;
    int y;
    bool red;
};

// The members depend on their order: the runtime is built from the clock, random source and asset
// table, and the host and title from the runtime, so each must be declared after what it uses.
class TitleScreenTest : public ::testing::Test {
protected:
    // Builds the title; false when its init failed.
    bool show(TitleScreen& screen) {
        bool failed = false;
        // The error callback writes to a local, so init has to end within the runPending() below.
        // A failure arrives here as an exception pointer, not as a throw out of show().
        engine::spawn(runtime.executor().executor(), screen.init(),
                      [&](std::exception_ptr) { failed = true; });
        runtime.runPending();
        frame();
        return !failed;
    }

    void frame() {
        runtime.tick();
        runtime.render();
    }

    // Drops the alpha byte, so pixels compare directly with 0xRRGGBB values.
    std::uint32_t rgb(int x, int y) { return runtime.renderer().pixel(x, y) & 0xFFFFFF; }

    void expectProbes(const std::vector<Probe>& probes) {
        for (const auto& [x, y, red] : probes) {
            EXPECT_EQ(rgb(x, y) == RED, red) << "at (" << x << ", " << y << ")";
        }
    }

    // What a press did: "start", "close", "sound" or "" for nothing.
    std::string pressAt(double x, double y, unsigned buttons = engine::PointerEvent::PRIMARY) {
        // The state is noted before the press and compared afterwards, so the result does not
        // depend on what earlier presses did. `started` is cleared for the same reason.
        const bool checked = title.soundChecked();
        const auto closes = host.callsTo(game::ops::WINDOW_CLOSE).size();
        started.reset();
        runtime.pointer().pointerDown({x, y, buttons});
        // Lets work queued by the press run before the host's calls are counted.
        runtime.runPending();
        if (started) {
            return "start";
        }
        if (host.callsTo(game::ops::WINDOW_CLOSE).size() != closes) {
            return "close";
        }
        return title.soundChecked() != checked ? "sound" : "";
    }

    void SetUp() override {
        // Start-up's first step, which the title relies on for its text.
        ASSERT_TRUE(Startup::registerPixelFont(runtime.app().assets));
        // Gives the close request a reply, a null JSON value.
        host.on(game::ops::WINDOW_CLOSE, [](const json&) { return json(); });
        title.onStart([this](GameOptions options) { started = options; });
    }

    engine::VirtualClock clock;
    engine::RandomSource random{1};
    const engine::AssetTable packed{engine::embeddedAssets()};
    engine::GameRuntime runtime{clock, random, packed, SCREEN_SIZE};
    FakeHost host{runtime.executor().executor()};
    TitleScreen title{runtime.app(), host};
    std::optional<GameOptions> started;
};

// A 2 px line centred on a coordinate covers the pixel before it and the pixel at it, so the left
// side at x 54 paints columns 53 and 54. The diagonal runs from (178, 30) to (186, 38), with (182,
// 34) as its midpoint.
TEST_F(TitleScreenTest, TitleFrameHasItsTopRightCornerCutByAnEightPixelDiagonal) {
    ASSERT_TRUE(show(title));
    // "KORVAN" at 18 px is 108 × 18, so the 2 px frame runs through (54, 30) and (186, 72).
    expectProbes({
        {52, 50, false},  {53, 50, true},   {54, 50, true},   {55, 50, false},   // left side
        {185, 60, true},  {186, 60, true},  {187, 60, false}, {184, 60, false},  // right side
        {100, 28, false}, {100, 29, true},  {100, 30, true},  {100, 31, false},  // top
        {100, 70, false}, {100, 71, true},  {100, 72, true},  {100, 73, false},  // bottom
        {53, 29, true},   {53, 72, true},   {186, 72, true},                     // square corners
        {178, 29, true},  {182, 34, true},  {186, 38, true},                     // the diagonal
        {184, 29, false}, {186, 30, false}, {185, 32, false},                    // the cut corner
    });
}

// The left side moves 10 px over the frame's 28 rows, so at y 157, 14 rows down, it is at x 75 and
// paints columns 74 and 75.
TEST_F(TitleScreenTest, StartFrameSlantsFromItsBottomLeftToTenPixelsInAlongTheTop) {
    ASSERT_TRUE(show(title));
    // A 100 × 28 frame centred on (120, 157): corners (80, 143), (170, 143), (170, 171),
    // (70, 171).
    expectProbes({
        {120, 141, false},
        {120, 142, true},
        {120, 143, true},
        {120, 144, false},
        {120, 169, false},
        {120, 170, true},
        {120, 171, true},
        {120, 172, false},
        {168, 157, false},
        {169, 157, true},
        {170, 157, true},
        {171, 157, false},
        {78, 143, false},
        {79, 143, true},
        {69, 171, true},
        {68, 171, false},
        // Halfway down, the slant is 5 px in from the bottom-left corner.
        {73, 157, false},
        {74, 157, true},
        {75, 157, true},
        {76, 157, false},
        // The empty middle away from the text.
        {85, 157, false},
        {160, 157, false},
    });
}

TEST_F(TitleScreenTest, SoundBoxShowsTheTickOnlyWhenOn) {
    // The last entry is a gap inside the box, which shows that the red pixels form a tick and not
    // a filled square.
    const std::vector<Probe> tick = {
        {83, 103, true}, {89, 103, true}, {92, 99, true}, {85, 106, true}, {88, 100, false}};
    ASSERT_TRUE(show(title));
    expectProbes(tick);
    EXPECT_EQ(rgb(80, 100), RED);  // the 1.5 px outline, red when on
    EXPECT_EQ(pressAt(88, 103), "sound");
    // Without a new frame the probes below would still read the picture from before the press.
    frame();
    for (const auto& probe : tick) {
        EXPECT_NE(rgb(probe.x, probe.y), RED)
            << "tick left at (" << probe.x << ", " << probe.y << ")";
    }
    EXPECT_NE(rgb(80, 100), RED);
}

TEST_F(TitleScreenTest, SoundOffInitiallyIsGreyWithoutTickAndStartCarriesIt) {
    // A second title on the same runtime; the fixture's own is never shown here. pressAt() watches
    // the fixture's title and `started`, so this test sends its press straight to the pointer.
    TitleScreen silent(runtime.app(), host, false);
    std::optional<GameOptions> options;
    silent.onStart([&](GameOptions given) { options = given; });
    ASSERT_TRUE(show(silent));
    const auto outline = rgb(80, 100);
    // Grey means red and green nearly equal; the margin of 8 leaves room for blending.
    EXPECT_NE(outline, RED);
    EXPECT_NEAR(double((outline >> 16) & 0xFF), double((outline >> 8) & 0xFF), 8)
        << "grey, not red";
    EXPECT_NE(rgb(89, 103), RED);
    runtime.pointer().pointerDown({120, 157, engine::PointerEvent::PRIMARY});
    // There is no runPending() before this check, so the start callback has to run within
    // pointerDown itself.
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->soundEnabled);
}

TEST_F(TitleScreenTest, BorderLiesOnTheScreenEdgeInRedAtNineTenths) {
    ASSERT_TRUE(show(title));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {120, 0}, {0, 100}, {239, 100}, {120, 191}, {0, 0}, {239, 191}}) {
        const auto p = rgb(x, y);
        // Red at 0.9 gives at least 0.9 × 255 = 229.5 whatever lies beneath, and a white
        // background could add at most 25.5 to green and blue, hence the limits 229 and 26.
        EXPECT_GE(p >> 16, 229u) << "at (" << x << ", " << y << ")";
        EXPECT_LE((p >> 8) & 0xFF, 26u);
        EXPECT_LE(p & 0xFF, 26u);
    }
    // Half of the 2 px line falls outside the screen.
    EXPECT_LT(rgb(120, 1) >> 16, 229u);
    EXPECT_LT(rgb(1, 100) >> 16, 229u);
}

TEST_F(TitleScreenTest, PressesHitControlsOnlyOnTheirDrawings) {
    ASSERT_TRUE(show(title));
    const struct {
        double x;
        double y;
        const char* effect;
    } cases[] = {
        {20, 100, ""},        // the cover
        {120, 50, ""},        // the title text
        {120, 157, "start"},  // START's text
        {120, 143, "start"},  // START's top line
        {75, 157, "start"},   // START's slanted side
        {85, 157, ""},        // START's empty middle, away from the text
        {160, 150, ""},       // likewise, on the right
        {224, 12, "close"},   // the "X"
        {232, 12, ""},        // beside it
        {88, 103, "sound"},   // the square
        {110, 103, "sound"},  // the label
        {170, 103, ""},       // past the label
    };
    // All the presses go to one title, so it has to keep answering after a start or a close. The
    // two "sound" presses switch the sound off and on again.
    for (const auto& press : cases) {
        EXPECT_EQ(pressAt(press.x, press.y), press.effect)
            << "at (" << press.x << ", " << press.y << ")";
    }
}

TEST_F(TitleScreenTest, OnlyThePrimaryButtonAloneWorksTheControls) {
    ASSERT_TRUE(show(title));
    // `buttons` is a bit mask: holding the secondary button along with the primary one must also
    // do nothing.
    constexpr unsigned BOTH = engine::PointerEvent::PRIMARY | engine::PointerEvent::SECONDARY;
    for (const unsigned buttons : {engine::PointerEvent::SECONDARY, BOTH}) {
        EXPECT_EQ(pressAt(120, 157, buttons), "");
        EXPECT_EQ(pressAt(224, 12, buttons), "");
        EXPECT_EQ(pressAt(88, 103, buttons), "");
    }
}

TEST_F(TitleScreenTest, TogglingSoundSavesNothingAndStartCarriesTheChoice) {
    ASSERT_TRUE(show(title));
    EXPECT_EQ(pressAt(88, 103), "sound");
    EXPECT_EQ(pressAt(110, 103), "sound");
    // Three presses from on give off, on, off, so START must carry false.
    EXPECT_EQ(pressAt(88, 103), "sound");
    EXPECT_TRUE(host.callsTo(game::ops::STORE_SET).empty());
    EXPECT_EQ(pressAt(120, 157), "start");
    EXPECT_FALSE(started->soundEnabled);
}

TEST_F(TitleScreenTest, DestroyEmptiesTheStage) {
    ASSERT_TRUE(show(title));
    // The whole title hangs under a single stage child, which is what destroy() has to remove.
    ASSERT_EQ(runtime.app().stage.children().size(), 1u);
    title.destroy();
    EXPECT_TRUE(runtime.app().stage.children().empty());
    frame();
    EXPECT_EQ(rgb(120, 157), 0u);
}

TEST_F(TitleScreenTest, WithoutItsCoverTheTitleIsNotBuilt) {
    // The empty table needs a runtime of its own, since the fixture's is bound to the embedded
    // assets. show() drives the fixture's runtime, so the steps are spelled out here.
    const engine::AssetTable nothing{std::span<const engine::AssetEntry>()};
    engine::GameRuntime bare(clock, random, nothing, SCREEN_SIZE);
    TitleScreen orphan(bare.app(), host);
    bool failed = false;
    engine::spawn(bare.executor().executor(), orphan.init(),
                  [&](std::exception_ptr) { failed = true; });
    bare.runPending();
    EXPECT_TRUE(failed);
    // A failed init must leave nothing half built on the stage.
    EXPECT_TRUE(bare.app().stage.children().empty());
}

}  // namespace
}  // namespace game
