/*
 * Keeps actions in a map sorted by due time and id; advance takes them from the front, setting the
 * clock to each due time before the action runs.
 */
#include "host/virtual_scheduler.hpp"

#include <algorithm>

namespace host {

scheduler::timer_id virtual_scheduler::schedule_after(clock::duration delay,
                                                      std::function<void()> action) {
    const timer_id id = next_id++;
    queue.emplace(std::make_pair(current + std::max(delay, clock::duration::zero()), id),
                  std::move(action));
    return id;
}

void virtual_scheduler::cancel(timer_id id) {
    std::erase_if(queue, [id](const auto& item) { return item.first.second == id; });
}

std::size_t virtual_scheduler::advance(clock::duration step) {
    const clock::time_point target = current + std::max(step, clock::duration::zero());
    std::size_t ran = 0;
    while (!queue.empty() && queue.begin()->first.first <= target) {
        current = std::max(current, queue.begin()->first.first);
        // Removed before it runs, so the action can schedule or cancel others without disturbing
        // an entry in use.
        auto action = std::move(queue.begin()->second);
        queue.erase(queue.begin());
        action();
        ++ran;
    }
    current = target;
    return ran;
}

}  // namespace host
