/*
 * Checks that a queue on top of a pool of three workers runs its jobs singly and in order, and
 * hands each result or exception back to the coroutine that awaits it. Each test spawns game tasks
 * that queue a job and await it, then polls the game until all have resumed.
 */
#include "host/serial_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/game_executor.hpp"
#include "engine/async/host_pool.hpp"
#include "tests/engine/async/async_test_support.hpp"

namespace host {
namespace {

using nlohmann::json;

// The queue comes after the pool whose executor it uses, so it is destroyed first.
struct SerialQueueTest : ::testing::Test {
    engine::GameExecutor game;
    engine::HostPool pool{3};
    serial_queue queue{pool.executor()};
};

TEST_F(SerialQueueTest, JobsRunOneAtATimeOffTheGameThreadInTheOrderQueued) {
    std::vector<int> ran;  // written by one job at a time
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    std::atomic<bool> on_game_thread = false;
    const auto game_thread = std::this_thread::get_id();
    int resumed = 0;
    for (int i = 0; i < 50; ++i) {
        engine::spawn(game.executor(), [&, i]() -> engine::Task<void> {
            auto done = queue.run([&, i] {
                // fetch_add returns the count before this job, so a value above 0 means another
                // job is still inside.
                overlapped = overlapped || running.fetch_add(1) > 0;
                on_game_thread = on_game_thread || std::this_thread::get_id() == game_thread;
                // Long enough for the other workers to try the next jobs meanwhile.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ran.push_back(i);
                running.fetch_sub(1);
                return json(i);
            });
            // The task resumes on the game thread, which is why the resumed counter needs no
            // atomic.
            const json reply = co_await std::move(done);
            EXPECT_EQ(reply, i);
            EXPECT_EQ(std::this_thread::get_id(), game_thread);
            ++resumed;
        });
    }
    ASSERT_TRUE(engine::pollUntil(game, [&] { return resumed == 50; }));
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(on_game_thread);
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(ran, expected);
}

TEST_F(SerialQueueTest, AJobsFailureReachesItsCallerAndTheNextJobStillRuns) {
    std::vector<std::string> outcomes;
    // The failing job is queued first, so the second outcome arrives only if the queue carries on
    // after an exception.
    for (const bool fails : {true, false}) {
        engine::spawn(game.executor(), [&, fails]() -> engine::Task<void> {
            // The json return type is spelled out because the body returns a string literal, which
            // would otherwise be deduced as a char pointer.
            auto done = queue.run([fails]() -> json {
                if (fails) {
                    throw std::runtime_error("disk full");
                }
                return "written";
            });
            try {
                const json reply = co_await std::move(done);
                outcomes.push_back(reply.get<std::string>());
            } catch (const std::runtime_error& error) {
                outcomes.emplace_back(error.what());
            }
        });
    }
    ASSERT_TRUE(engine::pollUntil(game, [&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"disk full", "written"}));
}

}  // namespace
}  // namespace host
