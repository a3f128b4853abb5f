/*
 * Runs delayed actions on asio timers bound to the worker pool. The map from id to timer exists so
 * that cancel() can find a timer; an entry leaves it when its timer completes or is cancelled, and
 * the mutex guards both the map and the id counter.
 */
#include "host/pool_scheduler.hpp"

#include <asio/steady_timer.hpp>
#include <utility>

namespace host {

struct pool_scheduler::pending {
    explicit pending(const engine::Executor& pool) : timer(pool) {}
    asio::steady_timer timer;
};

pool_scheduler::pool_scheduler(engine::Executor worker_pool) : pool(std::move(worker_pool)) {}

pool_scheduler::~pool_scheduler() = default;

scheduler::clock::time_point pool_scheduler::now() const {
    return clock::now();
}

scheduler::timer_id pool_scheduler::schedule_after(clock::duration delay,
                                                   std::function<void()> action) {
    auto entry = std::make_shared<pending>(pool);
    entry->timer.expires_after(delay);
    std::scoped_lock guard(lock);
    const timer_id id = next_id++;
    timers.emplace(id, entry);
    // The handler holds a share of the entry, so the timer outlives its removal from the map. With
    // a very short delay the handler waits for the lock until scheduling is done.
    entry->timer.async_wait([this, id, entry, action = std::move(action)](std::error_code error) {
        {
            std::scoped_lock finished(lock);
            timers.erase(id);
        }
        // A cancelled wait arrives here with an error and skips the action. The lock is already
        // released, so an action may itself schedule or cancel.
        if (!error) {
            action();
        }
    });
    return id;
}

void pool_scheduler::cancel(timer_id id) {
    std::scoped_lock guard(lock);
    const auto found = timers.find(id);
    if (found != timers.end()) {
        found->second->timer.cancel();
        timers.erase(found);
    }
}

}  // namespace host
