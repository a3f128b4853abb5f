/*
 * Callbacks append letters to a log shared through the fixture, so one string shows which timers
 * ran and in what order. The tests move the clock by hand and then call runDue, so no real waiting
 * is involved.
 */
#include "engine/clock/timers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/clock/virtual_clock.hpp"

namespace engine {
namespace {

class TimersTest : public ::testing::Test {
protected:
    VirtualClock time;
    // Must stay declared after the clock it is built from, since members are initialised in
    // declaration order.
    Timers timers{time};
    std::string log;
};

TEST_F(TimersTest, RunInDueOrderOnlyOnceDue) {
    timers.setTimeout(300, [&] { log += "c"; });
    timers.setTimeout(100, [&] { log += "a"; });
    timers.setTimeout(100, [&] { log += "b"; });  // same time: in the order they were set
    time.advance(99);
    timers.runDue();
    EXPECT_EQ(log, "");
    EXPECT_EQ(timers.nextDueMs(), 100);
    time.advance(1);
    timers.runDue();
    EXPECT_EQ(log, "ab");
    time.advance(1000);
    timers.runDue();
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(timers.nextDueMs(), std::nullopt);
}

TEST_F(TimersTest, ClearedTimerNeverRunsEvenFromAnotherCallback) {
    Timers::Id later = 0;
    // Captures later by reference because its id is assigned only after this callback is made.
    timers.setTimeout(10, [&] {
        log += "a";
        timers.clear(later);
    });
    later = timers.setTimeout(10, [&] { log += "b"; });
    time.advance(10);
    timers.runDue();
    EXPECT_EQ(log, "a");
    EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(TimersTest, TimerSetByACallbackWaitsForTheNextRound) {
    timers.setTimeout(0, [&] {
        log += "a";
        // Already due when set, yet left for the second runDue.
        timers.setTimeout(0, [&] { log += "b"; });
    });
    timers.runDue();
    EXPECT_EQ(log, "a");
    timers.runDue();
    EXPECT_EQ(log, "ab");
}

}  // namespace
}  // namespace engine
