/*
 * Runs JSON-producing jobs one after another on the pool and resumes each awaiting coroutine on
 * its own executor. run pairs a job with its completion handler and hands both to push, which
 * posts a drain; drain works through the deque until it is empty. The posted drain holds the
 * shared state, so its lock, deque and flag live as long as it needs them.
 */
#include "host/serial_queue.hpp"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <utility>

namespace host {

serial_queue::serial_queue(engine::Executor pool) : queue(std::make_shared<state>()) {
    queue->pool = std::move(pool);
}

engine::Task<nlohmann::json> serial_queue::run(work job) {
    auto start = [queue = queue](auto handler, work queued) {
        // The completion handler can only be moved; the queue holds copyable jobs.
        auto done = std::make_shared<decltype(handler)>(std::move(handler));
        push(queue, [done, queued = std::move(queued)] {
            std::exception_ptr error;
            nlohmann::json reply;
            try {
                reply = queued();
            } catch (...) {
                // An exception leaving the job would end drain with draining still true, and no
                // later push would start another.
                error = std::current_exception();
            }
            const auto resume_on = asio::get_associated_executor(*done);
            asio::post(resume_on, [done, error, reply = std::move(reply)]() mutable {
                (*done)(error, std::move(reply));
            });
        });
    };
    return asio::async_initiate<const asio::use_awaitable_t<>&,
                                void(std::exception_ptr, nlohmann::json)>(
        std::move(start), asio::use_awaitable, std::move(job));
}

void serial_queue::push(const std::shared_ptr<state>& queue, std::function<void()> job) {
    std::scoped_lock guard(queue->lock);
    queue->jobs.push_back(std::move(job));
    // Three jobs pushed while the first still runs share one drain, which is what keeps them in
    // order.
    if (!queue->draining) {
        queue->draining = true;
        asio::post(queue->pool, [queue] { drain(queue); });
    }
}

void serial_queue::drain(const std::shared_ptr<state>& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::scoped_lock guard(queue->lock);
            // The emptiness check and the flag change share one lock, so a concurrent push is
            // either seen here or finds draining false and posts a new drain.
            if (queue->jobs.empty()) {
                queue->draining = false;
                return;
            }
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        // Runs outside the lock, so a long job does not block push.
        job();
    }
}

}  // namespace host
