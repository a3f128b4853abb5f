/*
 * Keeps one-shot callbacks in a map keyed by due time and id, so the first entry is the earliest
 * and equal times run in the order set.
 */
#include "engine/clock/timers.hpp"

#include <algorithm>

#include "engine/clock/clock.hpp"

namespace engine {

Timers::Timers(const Clock& clock) : clock_(clock) {}

Timers::Id Timers::setTimeout(double delayMs, Callback callback) {
    const Id id = nextId_++;
    queue_.emplace(std::make_pair(clock_.nowMs() + std::max(delayMs, 0.0), id),
                   std::move(callback));
    return id;
}

void Timers::clear(Id id) {
    std::erase_if(queue_, [id](const auto& item) { return item.first.second == id; });
}

void Timers::runDue() {
    const double now = clock_.nowMs();
    // With `nextId_` at 5, timers 1 to 4 may run now; one set by a callback gets 5 or higher and
    // is skipped, so zero delays cannot loop forever.
    const Id firstUnrun = nextId_;
    for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= now;) {
        if (it->first.second >= firstUnrun) {
            ++it;
            continue;
        }
        // Taken out of the queue before the call, so the callback may clear its own id without
        // destroying itself mid-run.
        Callback callback = std::move(it->second);
        queue_.erase(it);
        callback();
        // The callback may have cleared or added timers: start again from the earliest.
        it = queue_.begin();
    }
}

std::optional<double> Timers::nextDueMs() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    return queue_.begin()->first.first;
}

}  // namespace engine
