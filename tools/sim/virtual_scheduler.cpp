/*
 * Holds delayed actions in a map and runs them only inside runDue, judging what is due by the
 * virtual clock.
 */
#include "tools/sim/virtual_scheduler.hpp"

#include <chrono>

#include "engine/clock/virtual_clock.hpp"

namespace sim {

host::scheduler::clock::time_point VirtualScheduler::now() const {
    const std::chrono::duration<double, std::milli> elapsed(virtualClock.nowMs());
    return clock::time_point(std::chrono::duration_cast<clock::duration>(elapsed));
}

host::scheduler::timer_id VirtualScheduler::schedule_after(clock::duration delay,
                                                           std::function<void()> action) {
    const timer_id id = nextId++;
    queue.emplace(std::make_pair(now() + delay, id), std::move(action));
    return id;
}

void VirtualScheduler::cancel(timer_id id) {
    // The id is the key's second part, so finding it takes a full scan; an unknown id removes
    // nothing.
    std::erase_if(queue, [id](const auto& item) { return item.first.second == id; });
}

std::size_t VirtualScheduler::runDue() {
    std::size_t ran = 0;
    while (!queue.empty() && queue.begin()->first.first <= now()) {
        // Taken out before it runs, so the action may schedule or cancel freely; a zero-delay
        // action it adds runs in this same loop.
        auto action = std::move(queue.begin()->second);
        queue.erase(queue.begin());
        action();
        ++ran;
    }
    return ran;
}

}  // namespace sim
