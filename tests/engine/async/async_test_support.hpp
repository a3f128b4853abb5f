#pragma once

#include <chrono>

#include "engine/async/game_executor.hpp"
#include "engine/async/task.hpp"

namespace engine {

// Polls the game executor until `done` holds or a generous deadline passes; the deadline only
// keeps a broken test from hanging and is never what a test asserts.
template <class Done>
bool pollUntil(GameExecutor& game, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        game.runFor(std::chrono::milliseconds(5));
    }
    return done();
}

// Runs `body`, a function returning a Task<void>, as a task on the game executor and polls until
// it has finished; false when it did not finish before the deadline.
template <class Body>
bool runTask(GameExecutor& game, Body body) {
    bool done = false;
    spawn(game.executor(), [&]() -> Task<void> {
        co_await body();
        done = true;
    });
    return pollUntil(game, [&] { return done; });
}

}  // namespace engine
