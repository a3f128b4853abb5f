/*
 * Drives a speech box through its typewriter effect and checks the text shown, the clicks recorded
 * and the pixels drawn. A test calls startText, then feeds elapsed milliseconds to type, which
 * reveals at most one character per call and returns true on the call that completes the text.
 * Sound goes through a SoundManager into a recording audio engine, so clicks are read back from
 * its event list instead of being heard. The fixture builds assets, app, audio, sounds and box in
 * that order, because each is made from the ones before it.
 */
#include "game/scenes/speech_box.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/recording_audio_engine.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/layers/sound_manager.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/engine/scene/png_fixture.hpp"
#include "tests/engine/scene/surface_probe.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"

namespace game {
namespace {

constexpr const char* TYPING = "./assets/sound/Keyboard_typing.mp3";
// One 60 Hz frame in ms, as the scenes count it.
constexpr double FRAME_MS = 1000.0 / 60;

// Fills the store and hands back the same reference, so that the fixture can add the files inside
// the initializer of app. Files are stored under /assets, while the tests ask for them as
// ./assets.
testing::MemoryAssets& withFace(testing::MemoryAssets& content) {
    content.add("/assets/face.png",
                engine::testing::makePng(100, 100, [](int, int) { return 0xFFFF0000u; }));
    content.addPicture("/assets/small.png", 10, 10);
    content.add("/assets/sound/Keyboard_typing.mp3", "mp3");
    return content;
}

class SpeechBoxTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the box already exists when the font is registered; the
    // texts that need its glyph widths are started later, in the test bodies.
    void SetUp() override { engine::testing::registerPixelFont(); }

    // Clicks of the typing clip since the start, with their volumes.
    std::vector<double> clicks() const {
        std::vector<double> volumes;
        for (const auto& event : audio.events()) {
            if (event.event == "sound" && event.fields.value("action", "") == "play" &&
                event.fields.value("path", "") == TYPING) {
                // A play event without a volume is listed as -1, which no expected volume equals,
                // so it cannot pass for a real one.
                volumes.push_back(event.fields.value("volume", -1.0));
            }
        }
        return volumes;
    }

    // Types until the text is complete, one frame at a time.
    void typeAll() {
        // The bound turns a text that never completes into a failed expectation instead of a
        // hanging test.
        for (int i = 0; i < 10000 && !box.isComplete(); ++i) {
            box.type(FRAME_MS);
        }
    }

    testing::MemoryAssets content;
    testing::HeadlessApp app{withFace(content).table()};
    engine::RecordingAudioEngine audio{app.assets, app.game.executor()};
    SoundManager sounds{audio};
    SpeechBox box{app.stage, app.assets.image("./assets/face.png").image,
                  sounds.makeEffect(TYPING, SoundEffect::Way::RESTARTED_CLIP)};
};

// A character costs 50 ms and unspent time is kept. After one 100 ms call "a" is out and 50 ms
// remain; the next 16.67 ms make 66.67, enough for "b". After a 500 ms call, even calls of 0 ms
// each reveal one more character from what is left.
TEST_F(SpeechBoxTest, RevealsOneCharacterPer50MsAndNeverTwoInOneCall) {
    const struct {
        const char* name;
        std::vector<double> frames;  // ms per call
        const char* shown;
    } cases[] = {
        {"two frames are not enough", {FRAME_MS, FRAME_MS}, ""},
        {"the third frame reveals", {FRAME_MS, FRAME_MS, FRAME_MS}, "a"},
        {"six frames reveal two", std::vector<double>(6, FRAME_MS), "ab"},
        {"a 100 ms frame reveals one", {100}, "a"},
        {"its remainder carries over", {100, FRAME_MS}, "ab"},
        {"a stall is caught up a character per call", {500, 0, 0, 0}, "abcd"},
        {"exactly 50 ms", {50, 50, 50}, "abc"},
    };
    for (const auto& c : cases) {
        box.startText("abcdefghij");
        for (const double ms : c.frames) {
            box.type(ms);
        }
        EXPECT_EQ(box.displayedText(), c.shown) << c.name;
    }
}

TEST_F(SpeechBoxTest, EveryThirdFrameOfA60HzClockRevealsACharacter) {
    // The frame clock's deltas, summed in floating point, fall a hair short of 50 ms after
    // three frames at some moments of the clock.
    int frame = 0;
    std::vector<int> revealedAt;
    app.ticker.add([&](double delta) {
        ++frame;
        const std::size_t before = box.displayedText().size();
        // The ticker's delta counts 60 Hz frames, so a delta of 1 becomes 16.67 ms, the unit that
        // type takes.
        box.type(delta * 1000 / 60);
        if (box.displayedText().size() != before) {
            revealedAt.push_back(frame);
        }
    });
    for (const double startMs : {0.0, 1000.0, 12345.0}) {
        SCOPED_TRACE(startMs);
        app.clock.set(startMs);
        // This tick takes up the jump of the clock before the text starts; otherwise the first
        // typed frame would carry the whole jump and reveal a character too early.
        app.tick(FRAME_MS);
        box.startText("abcdefghij");
        frame = 0;
        revealedAt.clear();
        // 500 ms are 30 frames, so the ten characters are due on frames 3, 6 and so on up to 30.
        app.run(10 * 50);
        std::vector<int> expected;
        for (int character = 1; character <= 10; ++character) {
            expected.push_back(3 * character);
        }
        EXPECT_EQ(revealedAt, expected);
    }
}

TEST_F(SpeechBoxTest, ReportsCompletionOnceWithTheLastCharacter) {
    box.startText("ab");
    std::vector<bool> reports;
    // Two calls more than the text has characters show that a completed text does not report
    // again.
    for (int i = 0; i < 4; ++i) {
        reports.push_back(box.type(50));
    }
    EXPECT_EQ(reports, (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(box.isComplete());
    // An empty text completes on its first character's time.
    box.startText("");
    EXPECT_FALSE(box.type(49));
    EXPECT_TRUE(box.type(1));
}

TEST_F(SpeechBoxTest, ClicksForEveryCharacterButSpaces) {
    // "Move aside." has 11 characters, one of them a space, hence 10 clicks; the full stop clicks
    // like a letter.
    const struct {
        const char* text;
        std::size_t clicks;
    } cases[] = {{"...", 3}, {"Move aside.", 10}, {"   ", 0}, {"", 0}};
    for (const auto& c : cases) {
        // Drops the clicks of the previous case, since clicks() counts everything recorded so far.
        audio.clearEvents();
        box.startText(c.text);
        typeAll();
        EXPECT_EQ(clicks().size(), c.clicks) << c.text;
    }
}

// The effect is made once, in the fixture, before any setting changes. The first two characters
// stay silent and the third plays at 0.25, so mute and volume must be read at each click, and
// muted clicks are not made up for later.
TEST_F(SpeechBoxTest, ClicksFollowTheSoundSettingsOfTheMoment) {
    sounds.toggleSound();
    box.startText("abcd");
    box.type(50);
    box.type(50);
    EXPECT_TRUE(clicks().empty());
    sounds.toggleSound();
    sounds.setVolume(0.25);
    box.type(50);
    EXPECT_EQ(clicks(), std::vector<double>{0.25});
}

TEST_F(SpeechBoxTest, EachClickCutsThePreviousOne) {
    box.startText("ab");
    box.type(50);
    box.type(50);
    ASSERT_EQ(clicks().size(), 2u);
    // Both plays are in the event list, but only the clips still running count here: the second
    // click must have stopped the first.
    const auto sounding = audio.sounding();
    EXPECT_LE(std::count_if(sounding.begin(), sounding.end(),
                            [](const auto& s) { return s.path == TYPING; }),
              1);
}

// The bytes C3 A9 are one character in UTF-8, so one 50 ms step must reveal both; half of it would
// be invalid text.
TEST_F(SpeechBoxTest, AMultiByteCharacterIsRevealedWhole) {
    box.startText("\xC3\xA9!");
    box.type(50);
    EXPECT_EQ(box.displayedText(), "\xC3\xA9");
    box.type(50);
    EXPECT_EQ(box.displayedText(), "\xC3\xA9!");
    // A sequence cut short by the end of the text ends with it.
    box.startText("a\xE2\x82");
    // E2 opens a three-byte sequence of which only two bytes exist. The reveal has to stop at the
    // end of the string and still complete.
    typeAll();
    EXPECT_EQ(box.displayedText(), "a\xE2\x82");
}

TEST_F(SpeechBoxTest, AWordThatNoLongerFitsJumpsToTheNextLineWhileTyped) {
    // 21 characters fill the 168 px line exactly.
    box.startText("0123456789 0123456789 ab");
    typeAll();
    EXPECT_EQ(box.textNode().lines(), (std::vector<std::string>{"0123456789 0123456789", "ab"}));
    box.startText("0123456789 0123456789 ab");
    // The 22nd character is the space after the full line, and it adds nothing to the laid-out
    // lines. The 23rd, "a", is the first to need a second line.
    for (int i = 0; i < 22; ++i) {
        box.type(50);
    }
    EXPECT_EQ(box.textNode().lines(), std::vector<std::string>{"0123456789 0123456789"});
    box.type(50);
    EXPECT_EQ(box.textNode().lines(), (std::vector<std::string>{"0123456789 0123456789", "a"}));
}

TEST_F(SpeechBoxTest, TheBoxAndTheFaceCoverTheirSpans) {
    // A white screen under the box shows its dim inside.
    auto* under = app.stage.emplaceChild<engine::Shape>();
    // Bringing the white shape to the front and then the box puts the white directly beneath the
    // box, above whatever else the stage holds.
    under->rect(0, 0, 240, 192).fill(0xFFFFFF);
    under->bringToFront();
    box.bringToFront();
    box.show();
    app.runtime.render();
    const auto& picture = app.runtime.renderer();
    using engine::testing::rgbAt;
    // The face: 36 × 36 from (14, 141), opaque red over the box's grey.
    for (const auto& [x, y] : {std::pair{14, 141}, {49, 141}, {14, 176}, {49, 176}}) {
        EXPECT_LT(rgbAt(picture, x, y).g, 10) << x << "," << y;
    }
    // These points lie one pixel outside the face's corners. Red has no green in it, so the green
    // of the dimmed white, about 38, tells the box from the face.
    for (const auto& [x, y] : {std::pair{13, 141}, {50, 141}, {14, 140}, {49, 177}}) {
        EXPECT_GT(rgbAt(picture, x, y).g, 30) << x << "," << y;
    }
    // The outline: 2 px centred on the edges at x 8 and 232, y 134 and 184.
    for (const auto& [x, y] : {std::pair{7, 160},
                               {8, 160},
                               {231, 160},
                               {232, 160},
                               {120, 133},
                               {120, 134},
                               {120, 183},
                               {120, 184}}) {
        EXPECT_GT(rgbAt(picture, x, y).g, 200) << x << "," << y;
    }
    // Inside, the 0.85 black lets 15 % of the white through; outside, the white is untouched.
    EXPECT_NEAR(rgbAt(picture, 120, 160).g, 38, 3);
    for (const auto& [x, y] : {std::pair{6, 160}, {233, 160}, {120, 132}, {120, 185}}) {
        EXPECT_EQ(rgbAt(picture, x, y).g, 255) << x << "," << y;
    }
}

// The first face is 100 px wide and this one 10. A scale kept from the first, 0.36, would draw it
// 3.6 px wide, so the size has to be worked out anew for each picture.
TEST_F(SpeechBoxTest, ANewFaceIsStillDrawnAt36By36) {
    box.setFace(app.assets.image("./assets/small.png").image);
    EXPECT_EQ(box.faceNode().width(), 36);
    EXPECT_EQ(box.faceNode().height(), 36);
}

}  // namespace
}  // namespace game
