#include "host/xinput_key_age_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "host/activity_provider.hpp"
#include "tests/host/x_keyboard_grab.hpp"
#include "tests/host/xvfb_display.hpp"

namespace host {
namespace {

using namespace std::chrono_literals;

// Real key events through a private X server: xdotool's XTEST input reaches XInput2 raw events
// just as a physical keyboard does.
struct XInputKeyAgeSourceTest : ::testing::Test {
    xvfb_display x;
    xinput_key_age_source source{x.name()};

    // Takes in events, as the window's loop does between frames, until the ages show what
    // `seen` looks for (bounded; the bound is never what is tested).
    template <class Seen>
    bool wait_until(Seen seen) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            source.take_pending_events();
            if (seen(source.ages())) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    bool key_seen() {
        return wait_until([](const key_ages& ages) {
            return std::isfinite(ages.key_down) && std::isfinite(ages.key_up);
        });
    }
};

TEST_F(XInputKeyAgeSourceTest, NothingHasBeenTypedAtFirst) {
    const key_ages ages = source.ages();
    EXPECT_TRUE(std::isinf(ages.key_down));
    EXPECT_TRUE(std::isinf(ages.key_up));
    EXPECT_TRUE(std::isinf(ages.modifier_change));
}

TEST_F(XInputKeyAgeSourceTest, AKeyPressAnywhereIsSeen) {
    ASSERT_EQ(x.run("xdotool key a"), 0);
    ASSERT_TRUE(key_seen());
    EXPECT_LT(source.ages().key_down, 5.0);
}

TEST_F(XInputKeyAgeSourceTest, AModifierAloneIsSeen) {
    ASSERT_EQ(x.run("xdotool key shift"), 0);
    EXPECT_TRUE(key_seen());
}

// Each round of mouse events ends with a key event the source must take in; once it has, it has
// read the mouse events before it too, in the order the server sent them.
TEST_F(XInputKeyAgeSourceTest, MouseMovesAndClicksAreNotSeen) {
    const char* mouse = "mousemove 40 40 click 1 mousemove 200 100 click 3 click 4";
    // Releases: the key is pressed, not released, after the clicks.
    ASSERT_EQ(x.run(std::string("xdotool ") + mouse + " keydown a"), 0);
    ASSERT_TRUE(wait_until([](const key_ages& ages) { return std::isfinite(ages.key_down); }));
    EXPECT_TRUE(std::isinf(source.ages().key_up)) << "a mouse button release counted as a key";

    // Presses: the press above is the last one; the clicks come before the key's release.
    const key_ages before = source.ages();
    const auto after_first_look = std::chrono::steady_clock::now();
    ASSERT_EQ(x.run(std::string("xdotool ") + mouse + " keyup a"), 0);
    ASSERT_TRUE(wait_until([](const key_ages& ages) { return std::isfinite(ages.key_up); }));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - after_first_look).count();
    const double press_age = source.ages().key_down;
    // The press has only aged since: a click counted as a press would have made it younger
    // than the time since the first look.
    EXPECT_GE(press_age, before.key_down + elapsed - 1e-6) << "a mouse click counted as a key";
}

// Raw events carry no repeats: a held key must count as pressed until it comes up, well past
// the 2 s after which the last press alone would have been forgotten.
TEST_F(XInputKeyAgeSourceTest, AHeldKeyCountsAsActiveUntilReleased) {
    ActivityProvider provider(source, [] { return ActivityProvider::clock::now(); });
    ASSERT_EQ(x.run("xdotool keydown a"), 0);
    ASSERT_TRUE(wait_until([](const key_ages& ages) { return ages.key_down == 0.0; }));
    const auto end = std::chrono::steady_clock::now() + 5s;
    int polls = 0;
    while (std::chrono::steady_clock::now() < end) {
        source.take_pending_events();
        ASSERT_TRUE(provider.is_active()) << "inactive after " << polls << " polls of a held key";
        ++polls;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(x.run("xdotool keyup a"), 0);
    ASSERT_TRUE(wait_until([](const key_ages& ages) { return ages.key_down > 0.0; }));
    EXPECT_GT(source.ages().key_down, 4.5) << "the age runs from the press once it is up";
}

// Another client grabbing the keyboard (a VM window, a password prompt) must not hide typing.
TEST_F(XInputKeyAgeSourceTest, TypingUnderAnotherClientsKeyboardGrabIsSeen) {
    const x_keyboard_grab grab(x.name());
    ASSERT_EQ(x.run("xdotool key a"), 0);
    EXPECT_TRUE(key_seen()) << "a key typed under a grab was not seen";
}

TEST(XInputKeyAgeSourceOpenTest, AMissingDisplayIsReportedWithItsName) {
    try {
        xinput_key_age_source source(":987654");
        FAIL() << "opened a display that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(":987654"), std::string::npos);
    }
}

}  // namespace
}  // namespace host
