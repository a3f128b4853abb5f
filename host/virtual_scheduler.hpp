#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

#include "host/scheduler.hpp"

namespace host {

// Delayed work on virtual time, for host tests and the headless runner: nothing runs until the
// owner advances the time; due actions then run on the caller's thread, earliest first (ties in
// the order they were scheduled), each at its own due time.
class virtual_scheduler : public scheduler {
public:
    clock::time_point now() const override { return current; }
    timer_id schedule_after(clock::duration delay, std::function<void()> action) override;
    void cancel(timer_id id) override;

    // Lets `step` pass, running every action that falls due on the way, including those that
    // the actions themselves schedule; returns how many ran.
    std::size_t advance(clock::duration step);
    std::size_t pending() const { return queue.size(); }

private:
    clock::time_point current{};
    // By due time, then by the order of scheduling.
    std::map<std::pair<clock::time_point, timer_id>, std::function<void()>> queue;
    timer_id next_id = 1;
};

}  // namespace host
