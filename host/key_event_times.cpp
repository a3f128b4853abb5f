/*
 * Turns stored nanosecond stamps into ages in seconds, on one steady clock for stamps and readings
 * alike.
 */
#include "host/key_event_times.hpp"

#include <chrono>
#include <limits>

namespace host {

namespace {

double seconds_since(std::int64_t stamp, std::int64_t now) {
    if (stamp < 0) {
        return std::numeric_limits<double>::infinity();
    }
    // Subtracted as integers first, so large clock values lose no precision: 3,500,000,000 less
    // 2,000,000,000 gives 1.5.
    return static_cast<double>(now - stamp) / 1e9;
}

}  // namespace

std::int64_t key_event_times::now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

key_ages key_event_times::ages(std::int64_t now) const {
    return {seconds_since(last_press.load(), now), seconds_since(last_release.load(), now),
            std::numeric_limits<double>::infinity()};
}

}  // namespace host
