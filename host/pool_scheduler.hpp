#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "engine/async/task.hpp"
#include "host/scheduler.hpp"

namespace host {

// The real scheduler: one steady timer per delayed action, run on the host pool. It must
// outlive the pool's workers, which is the case when the pool is stopped first.
class pool_scheduler : public scheduler {
public:
    explicit pool_scheduler(engine::Executor pool);
    ~pool_scheduler() override;

    clock::time_point now() const override;
    timer_id schedule_after(clock::duration delay, std::function<void()> action) override;
    void cancel(timer_id id) override;

private:
    struct pending;
    engine::Executor pool;
    std::mutex lock;
    std::map<timer_id, std::shared_ptr<pending>> timers;
    timer_id next_id = 1;
};

}  // namespace host
