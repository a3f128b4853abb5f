/*
 * Wraps an io_context that one thread runs in short turns. The work guard keeps it from stopping,
 * so poll and runFor can be called repeatedly without a restart.
 */
#include "engine/async/game_executor.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace engine {

struct GameExecutor::State {
    asio::io_context context{1};
    // Keeps the context from stopping when its queue runs empty between frames.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
};

GameExecutor::GameExecutor() : state(std::make_unique<State>()) {}

GameExecutor::~GameExecutor() = default;

Executor GameExecutor::executor() const {
    return state->context.get_executor();
}

std::size_t GameExecutor::poll() {
    return state->context.poll();
}

std::size_t GameExecutor::runFor(std::chrono::nanoseconds timeout) {
    // Gives 0 when the timeout passes and 1 when a handler ran.
    const std::size_t first = state->context.run_one_for(timeout);
    return first + state->context.poll();
}

}  // namespace engine
