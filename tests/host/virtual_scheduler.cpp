/*
 * Plays queued actions on a clock that moves only in advance(), which steps to each due time in
 * turn and ends at its target.
 */
#include "tests/host/virtual_scheduler.hpp"

#include <algorithm>

namespace host {

scheduler::timer_id virtual_scheduler::schedule_after(clock::duration delay,
                                                      std::function<void()> action) {
    const timer_id id = next_id++;
    queue.emplace(id, entry{current + delay, std::move(action)});
    return id;
}

void virtual_scheduler::advance(clock::duration step) {
    const clock::time_point target = current + step;
    for (;;) {
        // Earliest due first; ties in the order they were scheduled.
        const auto next = std::min_element(
            queue.begin(), queue.end(),
            [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == queue.end() || next->second.due > target) {
            break;
        }
        // A negative delay gives a due time in the past; the clock still never runs backwards.
        current = std::max(current, next->second.due);
        // Taken out of the queue before it runs, so the action may schedule or cancel timers
        // itself. What it adds within the step runs in this same call.
        auto action = std::move(next->second.action);
        queue.erase(next);
        action();
    }
    current = target;
}

}  // namespace host
