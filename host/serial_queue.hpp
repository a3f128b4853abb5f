#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/async/task.hpp"

namespace host {

// Work run on the pool one piece at a time, in the order it was queued. Unlike a strand it
// keeps nothing in the pool's own services, so a call still awaited when the pool has gone
// (at the end of the process) can be destroyed safely.
class serial_queue {
public:
    using work = std::function<nlohmann::json()>;

    explicit serial_queue(engine::Executor pool);

    // Queues `job` behind everything queued before it; the awaiting task continues on its own
    // executor with the result, or with the exception the job threw.
    engine::Task<nlohmann::json> run(work job);

private:
    // Shared with the running drain, which may outlive the queue's owner by a moment.
    struct state {
        engine::Executor pool;
        std::mutex lock;
        std::deque<std::function<void()>> jobs;
        bool draining = false;
    };
    static void push(const std::shared_ptr<state>& queue, std::function<void()> job);
    static void drain(const std::shared_ptr<state>& queue);

    std::shared_ptr<state> queue;
};

}  // namespace host
