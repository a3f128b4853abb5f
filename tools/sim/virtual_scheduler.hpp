#pragma once

#include <functional>
#include <map>
#include <utility>

#include "host/scheduler.hpp"

namespace engine {
class VirtualClock;
}

namespace sim {

// The store's delayed writes on the run's virtual time: due actions run on the game thread
// when the runner lets time pass.
class VirtualScheduler : public host::scheduler {
public:
    explicit VirtualScheduler(const engine::VirtualClock& time) : virtualClock(time) {}

    clock::time_point now() const override;
    timer_id schedule_after(clock::duration delay, std::function<void()> action) override;
    void cancel(timer_id id) override;

    // Runs every action due by now, earliest first; returns how many ran.
    std::size_t runDue();

private:
    const engine::VirtualClock& virtualClock;
    // By due time, then by the order of scheduling.
    std::map<std::pair<clock::time_point, timer_id>, std::function<void()>> queue;
    timer_id nextId = 1;
};

}  // namespace sim
