#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace host {

// Delayed work on the host's runtime, behind an interface so that tests drive it on virtual
// time. Actions may run on any worker thread.
class scheduler {
public:
    using clock = std::chrono::steady_clock;
    using timer_id = std::uint64_t;

    virtual ~scheduler() = default;
    virtual clock::time_point now() const = 0;
    // Runs `action` once `delay` has passed, unless cancelled before it starts.
    virtual timer_id schedule_after(clock::duration delay, std::function<void()> action) = 0;
    // Cancelling a timer that has already started or finished does nothing.
    virtual void cancel(timer_id id) = 0;
};

}  // namespace host
