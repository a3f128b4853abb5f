/*
 * Owns a thread pool, hands out its executor, and stops and joins it on request or on destruction.
 */
#include "engine/async/host_pool.hpp"

#include <asio/thread_pool.hpp>

namespace engine {

HostPool::HostPool(std::size_t threads) : pool(std::make_unique<asio::thread_pool>(threads)) {}

HostPool::~HostPool() {
    stop();
}

Executor HostPool::executor() const {
    return pool->get_executor();
}

void HostPool::stop() {
    // Must come before the join, which would otherwise wait for all queued work.
    pool->stop();
    pool->join();
}

}  // namespace engine
