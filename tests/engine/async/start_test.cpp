/*
 * Checks start(), which sets a task going on an executor and returns a handle that can be awaited
 * later. The tests poll the game executor by hand to choose whether the task ends before or after
 * somebody awaits it, and look for one run, the right result, or the original exception.
 */
#include "engine/async/start.hpp"

#include <gtest/gtest.h>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <optional>
#include <stdexcept>

#include "engine/async/game_executor.hpp"

namespace engine {
namespace {

// The factor of 10 keeps the result apart from the count: one run gives 1 call and the result 10,
// a second would give 2 and 20.
Task<int> countCalls(int& calls) {
    ++calls;
    co_return calls * 10;
}

TEST(StartTest, TheTaskRunsEvenIfNobodyAwaitsIt) {
    GameExecutor game;
    int calls = 0;
    { auto ignored = start(game.executor(), countCalls(calls)); }
    // The handle is already destroyed here, and the task must run all the same.
    game.poll();
    EXPECT_EQ(calls, 1);
}

TEST(StartTest, AwaitingAfterCompletionYieldsTheResult) {
    GameExecutor game;
    int calls = 0;
    auto started = start(game.executor(), countCalls(calls));
    game.poll();
    ASSERT_EQ(calls, 1);
    std::optional<int> result;
    // Awaiting consumes the handle, hence the move.
    spawn(game.executor(), [&]() -> Task<void> { result = co_await std::move(started); });
    game.poll();
    EXPECT_EQ(result, 10);
    EXPECT_EQ(calls, 1) << "awaiting must not run the task again";
}

TEST(StartTest, AwaitingBeforeCompletionWaitsForTheResult) {
    GameExecutor game;
    // The task waits on a timer that never expires until the test cancels it.
    asio::steady_timer gate(game.executor(), asio::steady_timer::time_point::max());
    auto slow = [&]() -> Task<int> {
        std::error_code cancelled;
        // Cancelling ends the wait with an error. redirect_error stores it in `cancelled` instead
        // of throwing, so the task goes on to return 7.
        co_await gate.async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
        co_return 7;
    };
    auto started = start(game.executor(), slow());
    std::optional<int> result;
    spawn(game.executor(), [&]() -> Task<void> { result = co_await std::move(started); });
    // This poll takes both tasks as far as their waits and returns with the timer still pending.
    game.poll();
    EXPECT_FALSE(result.has_value());
    // cancel() only queues the completion, and the next poll delivers it.
    gate.cancel();
    game.poll();
    EXPECT_EQ(result, 7);
}

TEST(StartTest, AFailureIsRethrownToTheAwaiter) {
    GameExecutor game;
    auto refuse = []() -> Task<void> {
        throw std::runtime_error("refused");
        co_return;
    };
    auto started = start(game.executor(), refuse());
    std::optional<std::string> caught;
    spawn(game.executor(), [&]() -> Task<void> {
        try {
            co_await std::move(started);
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    });
    game.poll();
    EXPECT_EQ(caught, "refused");
}

}  // namespace
}  // namespace engine
