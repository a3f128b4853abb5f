/*
 * Drives the periodic release with made-up times, so no test has to wait.
 */
#include "host/freed_memory.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

using std::chrono::seconds;

TEST(FreedMemoryReleaseTest, ReleasesOncePerPeriodCountedFromTheFirstTick) {
    int releases = 0;
    freed_memory_release release(seconds(30), [&releases] { ++releases; });
    const auto start = freed_memory_release::clock_type::time_point{} + seconds(1000);
    // The tick at 200 comes 140 seconds after the release at 60 but releases only once. The next
    // period counts from 200, making 229 too early and 230 due.
    const struct {
        int at;
        int releasedBy;
    } ticks[] = {{0, 0}, {29, 0}, {30, 1}, {31, 1}, {59, 1}, {60, 2}, {200, 3}, {229, 3}, {230, 4}};
    for (const auto& t : ticks) {
        release.tick(start + seconds(t.at));
        EXPECT_EQ(releases, t.releasedBy) << "at " << t.at << " s";
    }
}

}  // namespace
}  // namespace host
