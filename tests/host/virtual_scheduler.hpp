#pragma once

#include <functional>
#include <map>

#include "host/scheduler.hpp"

namespace host {

// Virtual time for host tests: nothing runs until the test advances the clock; due actions
// then run in order of their due time on the test's thread.
class virtual_scheduler : public scheduler {
public:
    clock::time_point now() const override { return current; }
    timer_id schedule_after(clock::duration delay, std::function<void()> action) override;
    void cancel(timer_id id) override { queue.erase(id); }

    void advance(clock::duration step);
    std::size_t pending() const { return queue.size(); }

private:
    struct entry {
        clock::time_point due;
        std::function<void()> action;
    };
    clock::time_point current{};
    std::map<timer_id, entry> queue;
    timer_id next_id = 1;
};

}  // namespace host
