/*
 * Both entry points end in poll, which counts the poll and sets the next due time, so a change
 * restarts the interval.
 */
#include "tools/sim/scripted_activity.hpp"

#include "host/event_hub.hpp"

namespace sim {

void ScriptedActivity::set(bool isActive, double nowMs) {
    active = isActive;
    poll(nowMs, true);
}

void ScriptedActivity::advanceTo(double nowMs) {
    // Idle from the start, advancing to 1200 polls at 0, 500 and 1000.
    while (nextPollMs <= nowMs) {
        poll(nextPollMs, false);
    }
}

void ScriptedActivity::poll(double atMs, bool announce) {
    // The counter wraps like the monitor's own.
    if (announce || polls % REPEAT_EVERY == 0) {
        hub.emit("activity-changed", active);
    }
    ++polls;
    nextPollMs = atMs + (active ? ACTIVE_POLL_MS : IDLE_POLL_MS);
}

}  // namespace sim
