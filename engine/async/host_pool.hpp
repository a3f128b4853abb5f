#pragma once

#include <cstddef>
#include <memory>

#include "engine/async/task.hpp"

namespace asio {
class thread_pool;
}

namespace engine {

// The host's asynchronous runtime: worker threads for service calls, the store's delayed writes
// and the activity monitor. Destroying it stops the workers and abandons what is still queued.
class HostPool {
public:
    explicit HostPool(std::size_t threads = DEFAULT_THREADS);
    ~HostPool();
    HostPool(const HostPool&) = delete;
    HostPool& operator=(const HostPool&) = delete;

    Executor executor() const;

    // Stops the workers once their current handlers return and waits for them.
    void stop();

    // A long host call may hold one worker for a while; the rest keep the store and the
    // monitor going.
    static constexpr std::size_t DEFAULT_THREADS = 3;

private:
    std::unique_ptr<asio::thread_pool> pool;
};

}  // namespace engine
