/*
 * Checks the round trip of runOn: a task on the game executor awaits work that runs on a HostPool
 * thread, then resumes on the game thread with the result or the exception. Tasks move forward
 * only while the test thread polls, so each test spawns one, polls until a local variable shows it
 * is done, and then compares thread ids or values. The last test needs no pool and looks at how
 * spawn hands over an exception that leaves the task.
 */
#include "engine/async/run_on.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/async/game_executor.hpp"
#include "engine/async/host_pool.hpp"
#include "tests/engine/async/async_test_support.hpp"

namespace engine {
namespace {

struct RunOnTest : ::testing::Test {
    GameExecutor game;
    HostPool pool{2};
    // The test's own thread counts as the game thread, since it is the one that polls `game`.
    const std::thread::id gameThread = std::this_thread::get_id();
};

TEST_F(RunOnTest, WorkRunsOnThePoolAndTheTaskResumesOnTheGameThread) {
    std::optional<std::thread::id> workThread;
    std::optional<std::thread::id> resumedOn;
    int result = 0;
    spawn(game.executor(), [&]() -> Task<void> {
        result = co_await runOn(pool.executor(), [&] {
            workThread = std::this_thread::get_id();
            return 42;
        });
        resumedOn = std::this_thread::get_id();
    });
    // resumedOn is set last, so once it has a value both workThread and `result` are filled in
    // too.
    ASSERT_TRUE(pollUntil(game, [&] { return resumedOn.has_value(); }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(*workThread, gameThread);
    EXPECT_EQ(*resumedOn, gameThread);
}

TEST_F(RunOnTest, AnExceptionFromTheWorkReachesTheAwaiterOnTheGameThread) {
    std::string caught;
    std::optional<std::thread::id> caughtOn;
    spawn(game.executor(), [&]() -> Task<void> {
        try {
            // The return type is spelled out because a lambda that only throws would otherwise
            // deduce void.
            co_await runOn(pool.executor(), []() -> int { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
            caughtOn = std::this_thread::get_id();
        }
    });
    ASSERT_TRUE(pollUntil(game, [&] { return caughtOn.has_value(); }));
    EXPECT_EQ(caught, "disk full");
    EXPECT_EQ(*caughtOn, gameThread);
}

TEST_F(RunOnTest, ATaskCanBeRunOnThePoolToo) {
    std::optional<std::thread::id> bodyThread;
    bool finished = false;
    spawn(game.executor(), [&]() -> Task<void> {
        // The captures live in the lambda object, not in the coroutine's frame, so `body` is a
        // named local that lasts until the co_await is over.
        auto body = [&]() -> Task<void> {
            bodyThread = std::this_thread::get_id();
            co_return;
        };
        co_await runOn(pool.executor(), body());
        finished = true;
    });
    ASSERT_TRUE(pollUntil(game, [&] { return finished; }));
    EXPECT_NE(*bodyThread, gameThread);
}

TEST_F(RunOnTest, ASpawnedLambdaKeepsItsCapturesUntilItEnds) {
    std::vector<int> seen;
    {
        const std::vector<int> values{1, 2, 3};
        // Captured by value: the copy lives in the lambda, which must outlive this scope.
        spawn(game.executor(), [this, values, &seen]() -> Task<void> {
            // The hop to the pool forces a suspension, so `values` is read only after the test has
            // left the inner scope.
            co_await runOn(pool.executor(), [] { return 0; });
            seen = values;
        });
    }
    ASSERT_TRUE(pollUntil(game, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunOnTest, SpawnReportsAnEscapedExceptionToItsHandler) {
    std::string reported;
    spawn(
        game.executor(),
        []() -> Task<void> {
            // The unreachable co_return below makes this lambda a coroutine. Without it the throw
            // would leave the call itself, before spawn was reached.
            throw std::logic_error("broken");
            co_return;
        }(),
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::logic_error& e) {
                reported = e.what();
            }
        });
    game.poll();
    EXPECT_EQ(reported, "broken");
}

}  // namespace
}  // namespace engine
