/*
 * Checks the path from key ages to announced activity. A key_age_source reports ages in seconds,
 * ActivityProvider turns them into active or idle and holds the active state for a while, and
 * activity_monitor polls the provider and sends the value when it changes or when the poll counter
 * reaches a multiple of 20. Tests that call start let the virtual clock run the polls, while
 * others call poll directly. The fixture stores each sent value with its virtual time, so both
 * values and timing can be compared.
 */
#include "host/activity_monitor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "host/virtual_scheduler.hpp"

namespace host {
namespace {

using namespace std::chrono_literals;
using time_point = scheduler::clock::time_point;
// Stands for a key that was never pressed. Being infinite, it is not considered when the youngest
// age is picked.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// A keyboard on virtual time: ages are measured from the last scripted key press.
struct scripted_keyboard : key_age_source {
    explicit scripted_keyboard(const virtual_scheduler& time) : clock(time) {}
    key_ages ages() override {
        if (!last_press) {
            return {NEVER, NEVER, NEVER};
        }
        const double age = std::chrono::duration<double>(clock.now() - *last_press).count();
        // The second age is 80 ms greater and the third is infinite, so the first one decides the
        // result.
        return {age, age + 0.08, NEVER};
    }
    const virtual_scheduler& clock;
    std::optional<time_point> last_press;
};

struct ActivityMonitorTest : ::testing::Test {
    virtual_scheduler clock;
    // The keyboard and the provider both read clock, which is therefore declared before them.
    scripted_keyboard keyboard{clock};
    ActivityProvider provider{keyboard, [this] { return clock.now(); }};
    std::vector<std::pair<double, bool>> sent;  // (seconds since start, value)

    // first_count sets where the poll counter begins, so a test can start just below the overflow.
    // The monitor is returned as a temporary and is thus built directly in the caller's variable.
    activity_monitor monitor(std::uint32_t first_count = 0) {
        return activity_monitor(
            provider, clock, [this](bool active) { sent.emplace_back(seconds(), active); },
            first_count);
    }
    double seconds() const {
        return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    }
};

TEST_F(ActivityMonitorTest, TheFirstPollAnnouncesFalseAtOnce) {
    auto task = monitor();
    task.start();
    // Advancing by nothing still runs work that is due now, here the first poll.
    clock.advance(0ms);
    EXPECT_EQ(sent, (std::vector<std::pair<double, bool>>{{0.0, false}}));
}

TEST_F(ActivityMonitorTest, AnIdleValueIsRepeatedEveryTwentiethPoll) {
    auto task = monitor();
    task.start();
    // Idle polls are 500 ms apart, so 20 of them take 10 s. Within 25 s the value is sent at 0, 10
    // and 20 s.
    clock.advance(25s);
    EXPECT_EQ(sent,
              (std::vector<std::pair<double, bool>>{{0.0, false}, {10.0, false}, {20.0, false}}));
}

TEST_F(ActivityMonitorTest, ActiveValuesRepeatEveryTwoSecondsWhileTyping) {
    auto task = monitor();
    keyboard.last_press = clock.now();
    task.start();
    // The key is pressed again before each step, so the age stays far below half a second. Active
    // polls are 100 ms apart and 20 of them take 2 s, which gives sends at 0, 2 and 4 s.
    for (int step = 0; step < 50; ++step) {  // a key every 100 ms for 5 s
        keyboard.last_press = clock.now();
        clock.advance(100ms);
    }
    std::vector<double> times;
    for (const auto& [at, active] : sent) {
        EXPECT_TRUE(active);
        times.push_back(at);
    }
    EXPECT_THAT(times, ::testing::ElementsAre(::testing::DoubleNear(0.0, 1e-9),
                                              ::testing::DoubleNear(2.0, 1e-9),
                                              ::testing::DoubleNear(4.0, 1e-9)));
}

// One key press at an offset into the idle polling: true is announced within half a second,
// false 1.9 to 2.0 s after the press.
class SingleKeyPressTest : public ActivityMonitorTest, public ::testing::WithParamInterface<int> {};

// With an offset of 250 the key goes down at 3.25 s. The idle poll at 3.5 s sees an age of 0.25 s
// and announces true, and polls then follow every 100 ms. The last one to see an age below 0.5 s
// is at 3.7 s. The hold of 1.5 s counts from there, so false is sent at 5.2 s, 1.95 s after the
// press.
TEST_P(SingleKeyPressTest, InactivityIsAnnouncedAboutTwoSecondsAfterTheLastKey) {
    auto task = monitor();
    task.start();
    clock.advance(std::chrono::milliseconds(3000 + GetParam()));
    const double pressed = seconds();
    keyboard.last_press = clock.now();
    clock.advance(6s);
    const auto became_active =
        std::find_if(sent.begin(), sent.end(), [](const auto& event) { return event.second; });
    ASSERT_NE(became_active, sent.end());
    // The search starts at the first true value, because idle values sent before the press would
    // match otherwise.
    const auto became_idle =
        std::find_if(became_active, sent.end(), [](const auto& event) { return !event.second; });
    ASSERT_NE(became_idle, sent.end());
    EXPECT_LT(became_active->first - pressed, 0.5);
    EXPECT_GE(became_idle->first - pressed, 1.9 - 1e-9);
    EXPECT_LE(became_idle->first - pressed, 2.0 + 1e-9);
}

// Offsets into the 500 ms idle period at which the key is pressed (0 = on a poll).
INSTANTIATE_TEST_SUITE_P(PressOffsets, SingleKeyPressTest, ::testing::Values(1, 10, 99, 250, 499));

TEST_F(ActivityMonitorTest, ThePollSleepsAHundredWhenActiveAndFiveHundredWhenIdle) {
    auto task = monitor();
    // poll returns the delay until the next poll, so the test needs neither start nor the clock.
    EXPECT_EQ(task.poll(), 500ms);
    keyboard.last_press = clock.now();
    EXPECT_EQ(task.poll(), 100ms);
}

TEST_F(ActivityMonitorTest, TheCounterWrapsAndRepeatsAtZero) {
    // The start value is two below the 32-bit overflow. 4294967294 and 4294967295 leave 14 and 15
    // when divided by 20, so the first send comes with the wrapped 0.
    auto task = monitor(4294967294u);
    task.poll();  // counter 4294967294: not a multiple of 20, no change
    task.poll();  // 4294967295
    EXPECT_TRUE(sent.empty());
    task.poll();  // wrapped to 0
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ActivityMonitorTest, AFailingSendIsDroppedAndPollingGoesOn) {
    int attempts = 0;
    activity_monitor task(provider, clock, [&](bool) {
        ++attempts;
        throw std::runtime_error("no listener");
    });
    task.start();
    clock.advance(10s);
    // The polls at 0 s and at 10 s each try to send; the second attempt shows that the first
    // exception did not end the polling.
    EXPECT_EQ(attempts, 2);
}

struct fixed_ages : key_age_source {
    key_ages ages() override { return value; }
    key_ages value{NEVER, NEVER, NEVER};
};

struct ProviderCase {
    key_ages ages;
    bool active;
};

class ActivityProviderTest : public ::testing::TestWithParam<ProviderCase> {};

TEST_P(ActivityProviderTest, TheYoungestFiniteAgeBelowHalfASecondMeansActive) {
    fixed_ages keys;
    keys.value = GetParam().ages;
    // A new provider with a fixed time has no earlier key to remember, so the ages alone decide.
    ActivityProvider provider(keys, [] { return time_point{}; });
    EXPECT_EQ(provider.is_active(), GetParam().active);
}

// Comparisons with NaN are false, so it has to be left out before the youngest age is picked: NaN,
// 0.2 and infinity still mean active.
constexpr double NAN_AGE = std::numeric_limits<double>::quiet_NaN();

// The limit is exclusive: 0.49 is active and 0.5 is not.
INSTANTIATE_TEST_SUITE_P(Ages, ActivityProviderTest,
                         ::testing::Values(ProviderCase{{NEVER, NEVER, NEVER}, false},
                                           ProviderCase{{0.49, NEVER, NEVER}, true},
                                           ProviderCase{{0.5, NEVER, NEVER}, false},
                                           ProviderCase{{NAN_AGE, 0.2, NEVER}, true},
                                           ProviderCase{{NAN_AGE, NAN_AGE, NAN_AGE}, false},
                                           ProviderCase{{-NEVER, 3.0, 0.1},
                                                        true},  // -inf ignored, modifier counts
                                           ProviderCase{{9.0, 8.0, 0.7}, false}));

TEST(ActivityProviderHoldTest, ActivityIsHeldForOneAndAHalfSecondsAfterTheLastRecentKey) {
    fixed_ages keys;
    time_point now{};
    ActivityProvider provider(keys, [&] { return now; });
    keys.value = {0.1, NEVER, NEVER};
    ASSERT_TRUE(provider.is_active());
    // An age of 5 s would mean idle by itself, so from here on a true result comes from the hold.
    // These calls do not extend it, as 1500 ms is already false.
    keys.value = {5.0, NEVER, NEVER};
    for (const auto& [after, active] : std::vector<std::pair<std::chrono::milliseconds, bool>>{
             {0ms, true}, {1499ms, true}, {1500ms, false}, {9000ms, false}}) {
        now = time_point{} + after;
        EXPECT_EQ(provider.is_active(), active) << after.count() << " ms after";
    }
    // The call before this one returned false at 9000 ms, so the answer follows from the
    // remembered key time and not from the previous answer.
    now = time_point{} - 1s;  // a clock read that goes backwards counts as no time passed
    EXPECT_TRUE(provider.is_active());
}

}  // namespace
}  // namespace host
