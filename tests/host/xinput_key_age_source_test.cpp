#include "host/xinput_key_age_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "tests/host/xvfb_display.hpp"

namespace host {
namespace {

using namespace std::chrono_literals;

// Real key events through a private X server: xdotool's XTEST input reaches XInput2 raw events
// just as a physical keyboard does.
struct XInputKeyAgeSourceTest : ::testing::Test {
    xvfb_display x;
    xinput_key_age_source source{x.name()};

    // Waits (bounded) for the watcher thread to see a key; the bound is never what is tested.
    bool key_seen() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            const key_ages ages = source.ages();
            if (std::isfinite(ages.key_down) && std::isfinite(ages.key_up)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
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

TEST_F(XInputKeyAgeSourceTest, MouseMovesAndClicksAreNotSeen) {
    ASSERT_EQ(x.run("xdotool mousemove 40 40 click 1 mousemove 200 100 click 3 click 4"), 0);
    // xdotool has synced with the server, so its events are already on their way to the
    // watcher; a short grace period lets it read them before the check.
    std::this_thread::sleep_for(300ms);
    const key_ages ages = source.ages();
    EXPECT_TRUE(std::isinf(ages.key_down));
    EXPECT_TRUE(std::isinf(ages.key_up));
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
