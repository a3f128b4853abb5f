/*
 * Tests the money and battery lines, whose changes over time are all driven by `update`. Counting
 * money, blinking the battery line and cycling the charging bars each advance by the frame time
 * passed in, so a test starts one of them, runs a known number of frames and reads the text,
 * colour or visibility. Money counts at 2 ms a unit, a blink step takes 100 ms and a charging step
 * 300 ms, which is where the frame counts below come from.
 */
#include "game/ui/ui_status.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/text.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t YELLOW = 0xFFFF00;
constexpr std::uint32_t GREEN = 0x00FF00;
// One frame at 60 Hz, as the frame clock hands it to `update`.
constexpr double FRAME = 1;

class UIStatusTest : public ::testing::Test, protected testing::UITestServices {
protected:
    void SetUp() override { status.init(); }

    std::string money() const { return status.currencyLine().text(); }
    std::string battery() const { return status.batteryLine().text(); }
    std::uint32_t batteryColor() const { return status.batteryLine().style().fill; }
    bool batteryShown() const { return status.batteryLine().visible(); }
    // Runs `ms` of frames at 60 Hz.
    void run(double ms) {
        // The small tolerance keeps rounding from adding a frame: 1000 ms is 60 steps, but the
        // summed `t` may end a hair under 1000.
        for (double t = 0; t < ms - 1e-6; t += 1000.0 / 60) {
            status.update(FRAME);
        }
    }

    UIStatus status{app.app};
};

TEST_F(UIStatusTest, StartsAtZeroWithAFullGreenBattery) {
    EXPECT_EQ(money(), "[\u00A5$] 0");
    EXPECT_EQ(battery(), "[||||]100%");
    EXPECT_EQ(batteryColor(), GREEN);
}

TEST_F(UIStatusTest, MoneyIsGroupedByThreesAndRoundedDown) {
    const struct {
        // The largest amount does not fit in 32 bits, so it also checks that the value stays 64
        // bits wide up to the text.
        std::int64_t amount;
        const char* shown;
    } cases[] = {
        {0, "[\u00A5$] 0"},
        {999, "[\u00A5$] 999"},
        {1000, "[\u00A5$] 1,000"},
        {100000, "[\u00A5$] 100,000"},
        {1234567, "[\u00A5$] 1,234,567"},
        {1000000000000000, "[\u00A5$] 1,000,000,000,000,000"},
    };
    for (const auto& [amount, shown] : cases) {
        status.setCurrency(amount);
        EXPECT_EQ(money(), shown);
        EXPECT_EQ(status.shownCurrency(), amount);
    }
}

TEST_F(UIStatusTest, BatteryBarsAndColourFollowTheLevelHeldToItsRange) {
    const struct {
        // The levels sit on both sides of each limit: bars change at 75, 50, 25 and above 0,
        // colours at 50 and 25. So 74 loses a bar but stays green, while 49 loses a bar and turns
        // yellow.
        int level;
        const char* shown;
        std::uint32_t color;
    } cases[] = {
        {100, "[||||]100%", GREEN}, {75, "[||||]75%", GREEN},   {74, "[||| ]74%", GREEN},
        {50, "[||| ]50%", GREEN},   {49, "[||  ]49%", YELLOW},  {25, "[||  ]25%", YELLOW},
        {24, "[|   ]24%", RED},     {7, "[|   ]7%", RED},       {1, "[|   ]1%", RED},
        {0, "[    ]0%", RED},       {130, "[||||]100%", GREEN}, {-5, "[    ]0%", RED},
    };
    for (const auto& [level, shown, color] : cases) {
        status.setBattery(level);
        EXPECT_EQ(battery(), shown) << "level " << level;
        EXPECT_EQ(batteryColor(), color) << "level " << level;
    }
    // The last level set was -5, so the stored level is held to the range too, not just the text.
    EXPECT_EQ(status.battery(), 0);
}

TEST_F(UIStatusTest, SmallGainCountsOverThreeFramesAndCompletesOnTheLast) {
    int completions = 0;
    std::vector<std::string> shown;
    // 25 units take 50 ms, three frames of about 8.33 each: 8.33 shows as 8, 16.67 as 16, and the
    // third frame reaches 25. The fourth must change nothing and not call the action again.
    status.animateCurrencyChange(25, [&] {
        ++completions;
        // Runs before the tick's text is written, on the tick the count ends.
        shown.push_back("done");
    });
    for (int frame = 0; frame < 4; ++frame) {
        status.update(FRAME);
        shown.push_back(money());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"[\u00A5$] 8", "[\u00A5$] 16", "done",
                                               "[\u00A5$] 25", "[\u00A5$] 25"}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(status.counting());
}

TEST_F(UIStatusTest, LossOfAThousandTakesTwoSeconds) {
    status.setCurrency(1500);
    bool done = false;
    status.animateCurrencyChange(-1000, [&] { done = true; });
    run(1000);
    // Halfway; the steps are not exact binary fractions, so allow a unit either way.
    EXPECT_NEAR(static_cast<double>(status.shownCurrency()), 1000, 1);
    // With the 60 frames above this makes 119 of 120: 1500 less 991.67 is 508.33, shown as 508.
    // The next frame ends the count.
    for (int frame = 0; frame < 59; ++frame) {
        status.update(FRAME);
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(status.shownCurrency(), 508);
    status.update(FRAME);
    EXPECT_TRUE(done);
    EXPECT_EQ(money(), "[\u00A5$] 500");
}

TEST_F(UIStatusTest, ZeroChangeEndsOnTheNextFrame) {
    status.setCurrency(40);
    int completions = 0;
    status.animateCurrencyChange(0, [&] { ++completions; });
    // Even a change of nothing stays pending until `update` runs, so the action is called from the
    // frame and not from inside this call.
    EXPECT_TRUE(status.counting());
    status.update(FRAME);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(status.counting());
    EXPECT_EQ(money(), "[\u00A5$] 40");
}

TEST_F(UIStatusTest, SecondChangeDuringACountCarriesOnFromTheShownAmount) {
    status.setCurrency(2000);
    status.animateCurrencyChange(-500);
    // Half of the 60 frames that 500 units need, so about 1750 is showing when the second loss
    // arrives.
    run(500);
    const auto halfway = status.shownCurrency();
    EXPECT_LT(halfway, 2000);
    EXPECT_GT(halfway, 1500);
    status.animateCurrencyChange(-500);
    // Counts down without a jump back up and comes to rest on both changes.
    auto previous = halfway;
    // About 750 units remain, some 90 frames, so 200 leave time to see that the count stays at
    // rest.
    for (int frame = 0; frame < 200; ++frame) {
        status.update(FRAME);
        EXPECT_LE(status.shownCurrency(), previous);
        previous = status.shownCurrency();
    }
    EXPECT_EQ(money(), "[\u00A5$] 1,000");
    EXPECT_FALSE(status.counting());
}

TEST_F(UIStatusTest, OnlyTheLatestCompletionRuns) {
    std::vector<int> ran;
    status.animateCurrencyChange(100, [&] { ran.push_back(1); });
    status.update(FRAME);
    status.animateCurrencyChange(100, [&] { ran.push_back(2); });
    run(1000);
    // The second call replaces the first action but not its amount: both hundreds are counted, to
    // 200.
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_EQ(status.shownCurrency(), 200);
}

TEST_F(UIStatusTest, AnActionJoiningALongCountRunsOnceItsOwnChangeIsCounted) {
    const struct {
        std::int64_t change;
        // The time of the change alone at 2 ms a unit: 1000 units take 2 s, or 120 frames, and
        // zero still takes one.
        int framesToItsAction;
    } cases[] = {{25, 3}, {-25, 3}, {1000, 120}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A purchase of 250,000 counts for 500 s.
        status.setCurrency(300000);
        status.animateCurrencyChange(-250000);
        run(1000);
        int frames = 0;
        bool done = false;
        status.animateCurrencyChange(c.change, [&] { done = true; });
        // The limit of 1000 frames ends the loop when the action never runs, so the test fails
        // instead of hanging.
        while (!done && frames < 1000) {
            status.update(FRAME);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToItsAction);
        // The count goes on to rest on both changes.
        EXPECT_TRUE(status.counting());
        // 600 s outlasts the 500 s of the purchase. The rest is 300,000 - 250,000 plus the joined
        // change, so 50,025 for a change of 25.
        run(600000);
        EXPECT_EQ(status.shownCurrency(), 50000 + c.change);
    }
}

TEST_F(UIStatusTest, CompletionMayStartTheNextCount) {
    // The action starts a new count while the old one is ending inside `update`. The ending must
    // not wipe out the new count, or the total would stay at 10.
    status.animateCurrencyChange(10, [&] { status.animateCurrencyChange(10); });
    run(1000);
    EXPECT_EQ(status.shownCurrency(), 20);
    EXPECT_FALSE(status.counting());
}

TEST_F(UIStatusTest, FlashBlinksThreeTimesInSixHundredMilliseconds) {
    status.setBattery(0);
    status.flashLowBattery();
    EXPECT_TRUE(batteryShown());
    std::vector<bool> shownAt;
    // Steps of 100 ms: six frames each at 60 Hz.
    for (int step = 0; step < 7; ++step) {
        for (int frame = 0; frame < 6; ++frame) {
            status.update(FRAME);
        }
        shownAt.push_back(batteryShown());
    }
    // Odd steps hide the line and even ones show it. The sixth ends the flash, so the seventh
    // entry is still true.
    EXPECT_EQ(shownAt, (std::vector<bool>{false, true, false, true, false, true, true}));
}

TEST_F(UIStatusTest, SecondFlashRestartsTheSixSteps) {
    status.flashLowBattery();
    // Three steps: hidden, shown, hidden. The restart therefore happens while the line is hidden.
    run(300);
    EXPECT_FALSE(batteryShown());
    status.flashLowBattery();
    // The line keeps its look until the restarted blink's first step.
    EXPECT_FALSE(batteryShown());
    // Five steps of the restarted blink end hidden and the sixth shows the line. Without a restart
    // the three steps left over would have ended with it shown.
    run(500);
    EXPECT_FALSE(batteryShown());
    run(100);
    EXPECT_TRUE(batteryShown());
    run(1000);
    EXPECT_TRUE(batteryShown());
}

TEST_F(UIStatusTest, ASlowFrameTakesOneBlinkStepAndCarriesTheRest) {
    status.flashLowBattery();
    status.update(6 * 3);  // 300 ms in one frame
    EXPECT_FALSE(batteryShown());
    // No time passes, but 200 ms were carried over from the slow frame. Each of the two calls uses
    // up 100 ms for one more step.
    status.update(0);
    EXPECT_TRUE(batteryShown());
    status.update(0);
    EXPECT_FALSE(batteryShown());
}

TEST_F(UIStatusTest, ChargingCyclesTheBarsWhileLevelAndColourFollowTheBattery) {
    status.setBattery(10);
    status.setCharging(true);
    status.setBattery(10);
    EXPECT_EQ(battery(), "[|   ]10%");
    std::vector<std::string> frames;
    for (int step = 0; step < 5; ++step) {
        run(300);
        frames.push_back(battery());
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"[||  ]10%", "[||| ]10%", "[||||]10%", "[|   ]10%",
                                                "[||  ]10%"}));
    // A new level during charging changes the number and colour at once but leaves the bars at
    // their place in the cycle, here two. They return to the level's three when charging stops.
    status.setBattery(60);
    EXPECT_EQ(battery(), "[||  ]60%");
    EXPECT_EQ(batteryColor(), GREEN);
    status.setCharging(false);
    EXPECT_EQ(battery(), "[||| ]60%");
    run(1000);
    EXPECT_EQ(battery(), "[||| ]60%");
}

TEST_F(UIStatusTest, LinesAreDrawnAtTheirCornerInTheirColours) {
    status.setCurrency(1234567);
    // At 30 the battery line is yellow, so its pixels can be told apart from the red money line.
    status.setBattery(30);
    app.runtime.render();
    const auto& renderer = app.runtime.renderer();
    // The money line fills rows 6 to 13 from x 8; the battery line rows 18 to 25.
    auto litIn = [&](int x0, int x1, int y0, int y1, std::uint32_t color) {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // The mask drops the top byte, so the comparison uses the colour channels alone.
                count += (renderer.pixel(x, y) & 0xFFFFFF) == color ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(litIn(8, 127, 6, 13, RED), 0);
    EXPECT_EQ(litIn(0, 239, 0, 5, RED), 0);
    EXPECT_EQ(litIn(0, 7, 0, 30, RED), 0);
    EXPECT_EQ(litIn(0, 239, 14, 17, RED), 0);
    EXPECT_GT(litIn(8, 79, 18, 25, YELLOW), 0);
    // [||  ]30% is nine characters: nothing of it beyond x 80.
    EXPECT_EQ(litIn(80, 239, 18, 25, YELLOW), 0);
}

TEST_F(UIStatusTest, EachChangePlaysOneCoinSoundByItsSignWhileSoundIsOn) {
    const std::string gain = UIStatus::GET_COINS_SOUND;
    const std::string loss = UIStatus::LOSE_COINS_SOUND;
    status.animateCurrencyChange(25);
    run(1000);
    EXPECT_TRUE(plays().empty()) << "no sound before a sound manager is given";
    status.setSoundManager(sounds);
    const struct {
        std::int64_t change;
        // With sound off a change must stay silent yet still count to its end. With sound on, a
        // change of 0 takes the loss sound, since the gain sound is for amounts above zero.
        bool soundOn;
        std::vector<std::string> heard;
    } cases[] = {
        {25, true, {gain}}, {-1000, true, {loss}}, {0, true, {loss}},
        {1, true, {gain}},  {500, false, {}},      {-500, false, {}},
    };
    for (const auto& [change, soundOn, heard] : cases) {
        if (sounds.isSoundEnabled() != soundOn) {
            sounds.toggleSound();
        }
        // Forgets the sounds of the previous case, so `plays` reports this change alone.
        app.audio.clearEvents();
        status.animateCurrencyChange(change);
        // Longer than the slowest case, 1000 units in 2 s, so no count runs over into the next
        // case.
        run(3000);
        EXPECT_EQ(plays(), heard) << "change " << change;
        EXPECT_FALSE(status.counting());
    }
}

TEST_F(UIStatusTest, BringToFrontPutsTheDisplayAboveLaterNodes) {
    app.stage.emplaceChild<engine::Container>();
    status.bringToFront();
    // The container added above is empty, so a last child holding two nodes must be the display
    // with its money and battery lines.
    EXPECT_EQ(app.stage.children().back()->children().size(), 2u);
}

}  // namespace
}  // namespace game
