#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/async/task.hpp"

namespace asio {
class io_context;
}

namespace engine {

// The game thread's executor: host results, event deliveries and timer callbacks queue here and
// run one at a time when the main loop polls between frames. It never runs out of work on its
// own, so polling an empty queue is cheap and the loop decides when to stop.
class GameExecutor {
public:
    GameExecutor();
    ~GameExecutor();
    GameExecutor(const GameExecutor&) = delete;
    GameExecutor& operator=(const GameExecutor&) = delete;

    Executor executor() const;

    // Runs every handler that is ready now, without blocking; returns how many ran.
    std::size_t poll();

    // Waits up to `timeout` for one handler and runs it, then whatever else is ready. Lets a
    // loop sleep until its next frame while staying responsive to results. Returns how many ran.
    std::size_t runFor(std::chrono::nanoseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace engine
