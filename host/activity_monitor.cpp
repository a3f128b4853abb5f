#include "host/activity_monitor.hpp"

#include <string>

#include "host/logger.hpp"

namespace host {

activity_monitor::activity_monitor(ActivityProvider& activity, scheduler& scheduler_of_polls,
                                   announce sender, std::uint32_t first_count)
    : provider(activity),
      timers(scheduler_of_polls),
      send(std::move(sender)),
      poll_count(first_count) {}

void activity_monitor::start() {
    timers.schedule_after(std::chrono::milliseconds(0), [this] { poll_and_reschedule(); });
}

std::chrono::milliseconds activity_monitor::poll() {
    const bool active = provider.is_active();
    if (poll_count % REPEAT_EVERY == 0 || active != last_sent) {
        last_sent = active;
        // Only the boolean is ever logged: nothing about the keys themselves.
        logger::debug(std::string("activity-changed ") + (active ? "true" : "false"));
        try {
            send(active);
        } catch (const std::exception&) {
            // A failed send is dropped; the next repetition carries the value again.
        }
    }
    ++poll_count;  // unsigned: wraps to 0 after 4294967295
    return active ? ACTIVE_SLEEP : IDLE_SLEEP;
}

void activity_monitor::poll_and_reschedule() {
    const auto sleep = poll();
    timers.schedule_after(sleep, [this] { poll_and_reschedule(); });
}

}  // namespace host
