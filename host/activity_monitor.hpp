#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "host/activity_provider.hpp"
#include "host/scheduler.hpp"

namespace host {

// The monitor task: polls the provider, announces "activity-changed" on every change and on
// every twentieth poll (starting with the first), then sleeps 100 ms while the user is active
// and 500 ms while idle, counted from the end of the poll. It is the provider's only user, and
// each poll schedules the next only when it has finished, so polls never overlap and the
// provider needs no further lock. Started once, never stopped: each poll refers to the monitor,
// so its owner stops the scheduler's workers before the monitor goes (see application).
class activity_monitor {
public:
    using announce = std::function<void(bool active)>;

    // `first_count` is where the poll counter starts; tests start it near its wrap.
    activity_monitor(ActivityProvider& provider, scheduler& timers, announce send,
                     std::uint32_t first_count = 0);

    // Runs the first poll at once on the scheduler, then keeps polling.
    void start();
    // One poll; returns how long to sleep before the next.
    std::chrono::milliseconds poll();

    static constexpr std::uint32_t REPEAT_EVERY = 20;
    static constexpr std::chrono::milliseconds ACTIVE_SLEEP{100};
    static constexpr std::chrono::milliseconds IDLE_SLEEP{500};

private:
    void poll_and_reschedule();

    ActivityProvider& provider;
    scheduler& timers;
    announce send;
    std::uint32_t poll_count;
    bool last_sent = false;
};

}  // namespace host
