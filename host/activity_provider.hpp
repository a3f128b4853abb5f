#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "host/key_age_source.hpp"

namespace host {

// Turns the platform's key ages into a debounced "is the user typing": active while a key
// event is younger than half a second, and for 1.5 s after the last poll that saw one.
class ActivityProvider {
public:
    using clock = std::chrono::steady_clock;

    ActivityProvider(key_age_source& keys, std::function<clock::time_point()> now);

    // Updates the time of the last observed activity as a side effect.
    bool is_active();

    static constexpr double RECENT_KEY_SECONDS = 0.5;
    static constexpr double HOLD_SECONDS = 1.5;

private:
    key_age_source& keys;
    std::function<clock::time_point()> now;
    std::optional<clock::time_point> last_activity;
};

}  // namespace host
