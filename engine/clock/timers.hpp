#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace engine {

class Clock;

// Millisecond delays that run on wall-clock time on the game thread, between ticks, whatever
// the frame clock does. The loop calls `runDue` between frames.
class Timers {
public:
    using Callback = std::function<void()>;
    using Id = std::uint64_t;

    explicit Timers(const Clock& clock);

    // Runs `callback` once `delayMs` have passed (negative delays count as 0).
    Id setTimeout(double delayMs, Callback callback);
    void clear(Id id);

    // Runs, in due order, every timer that is due now and was set before this call; a timer set
    // by a callback waits for the next call even when it is already due.
    void runDue();

    // The time at which the earliest timer is due, if any.
    std::optional<double> nextDueMs() const;

    std::size_t pending() const { return queue_.size(); }

private:
    const Clock& clock_;
    Id nextId_ = 1;
    // Ordered by due time, then by the order the timers were set.
    std::map<std::pair<double, Id>, Callback> queue_;
};

}  // namespace engine
