/*
 * Checks how a FrameClock turns elapsed time into deltas for its listeners. A VirtualClock
 * supplies the time, so each test advances it by an exact amount, calls tick() and looks at which
 * listeners ran and with what delta. The later tests change the set of listeners from inside a
 * running tick.
 */
#include "engine/clock/frame_clock.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/clock/virtual_clock.hpp"

namespace engine {
namespace {

TEST(FrameClockTest, DeltaIsElapsedTimeIn60HzFramesCappedAtSix) {
    struct Case {
        double elapsedMs;
        double delta;
    };
    // One frame is 1000 / 60 ms, so 50 ms is 3 frames and 100 ms is exactly 6, the cap. 2500 ms
    // would be 150 and is cut to 6.
    for (const Case& c : {Case{1000.0 / 60, 1.0}, Case{1000.0 / 120, 0.5}, Case{50, 3.0},
                          Case{100, 6.0}, Case{2500, 6.0}}) {
        VirtualClock time;
        FrameClock clock(time);
        std::vector<double> deltas;
        clock.add([&](double delta) { deltas.push_back(delta); });
        time.advance(c.elapsedMs);
        ASSERT_TRUE(clock.tick());
        ASSERT_EQ(deltas.size(), 1u);
        EXPECT_NEAR(deltas[0], c.delta, 1e-9) << c.elapsedMs << " ms";
    }
}

TEST(FrameClockTest, TickWithoutLaterTimeCallsNobodyAndLosesNothing) {
    VirtualClock time;
    FrameClock clock(time);
    std::vector<double> deltas;
    clock.add([&](double delta) { deltas.push_back(delta); });

    EXPECT_FALSE(clock.tick());  // no time has passed since the clock started
    time.advance(10);
    EXPECT_TRUE(clock.tick());
    // A tick that returns false must not disturb the next one: each 10 ms step still gives 10 * 60
    // / 1000 = 0.6.
    EXPECT_FALSE(clock.tick());
    time.advance(10);
    EXPECT_TRUE(clock.tick());

    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_NEAR(deltas[0], 0.6, 1e-9);
    EXPECT_NEAR(deltas[1], 0.6, 1e-9);
}

TEST(FrameClockTest, StallIsNotCaughtUp) {
    VirtualClock time;
    FrameClock clock(time);
    double total = 0;
    clock.add([&](double delta) { total += delta; });
    time.advance(5000);
    clock.tick();
    time.advance(1000.0 / 60);
    clock.tick();
    // The stall counts as 6 and the next frame as 1. Had the rest of the 5000 ms been carried
    // over, the second tick would be capped at 6 too and the total would be 12.
    EXPECT_NEAR(total, 7.0, 1e-9);
}

TEST(FrameClockTest, ListenersRunInOrderAndCanBeRemovedDuringATick) {
    VirtualClock time;
    FrameClock clock(time);
    std::vector<int> calls;
    int second = 0;
    // `second` is captured by reference because its id is known only once the next listener is
    // added.
    clock.add([&](double) {
        calls.push_back(1);
        clock.remove(second);
    });
    second = clock.add([&](double) { calls.push_back(2); });
    clock.add([&](double) { calls.push_back(3); });
    time.advance(16);
    clock.tick();
    // The removal takes effect within the same tick: listener 2 is skipped, and listener 3 still
    // gets its call.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(FrameClockTest, ListenersAddedDuringATickRunFromTheNextOne) {
    VirtualClock time;
    FrameClock clock(time);
    std::vector<int> calls;
    int first = 0;
    first = clock.add([&](double) {
        calls.push_back(1);
        // Enough additions to move the listener table while this listener runs.
        for (int i = 0; i < 64; ++i) {
            clock.add([&, i](double) { calls.push_back(100 + i); });
        }
        clock.remove(first);
        calls.push_back(2);  // still running, after removing itself
    });
    time.advance(16);
    clock.tick();
    // None of the 64 new listeners ran in the tick that added them.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    calls.clear();
    time.advance(16);
    clock.tick();
    // The first listener removed itself, so only the added ones run, in the order they were added,
    // from 100 + 0 to 100 + 63.
    ASSERT_EQ(calls.size(), 64u);
    EXPECT_EQ(calls.front(), 100);
    EXPECT_EQ(calls.back(), 163);
}

}  // namespace
}  // namespace engine
