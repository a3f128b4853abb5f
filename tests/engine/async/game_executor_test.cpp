/*
 * Checks that handlers posted to a GameExecutor wait in its queue until the test thread polls, and
 * then run on that thread in the order they were posted.
 */
#include "engine/async/game_executor.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <thread>
#include <vector>

#include "tests/engine/async/async_test_support.hpp"

namespace engine {
namespace {

TEST(GameExecutorTest, PollOnAnEmptyQueueReturnsAtOnce) {
    GameExecutor game;
    EXPECT_EQ(game.poll(), 0u);
    EXPECT_EQ(game.poll(), 0u);
}

TEST(GameExecutorTest, HandlersPostedFromOtherThreadsRunOnThePollingThreadInOrder) {
    GameExecutor game;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            asio::post(game.executor(), [&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // Joining first means all three posts are queued before the poll, so the count of 3 does not
    // depend on timing.
    poster.join();
    EXPECT_TRUE(order.empty()) << "nothing runs until the loop polls";
    EXPECT_EQ(game.poll(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const auto& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(GameExecutorTest, RunForWakesForAHandlerThatArrivesWhileWaiting) {
    GameExecutor game;
    bool ran = false;
    // The post may land before or during the wait. `ran` needs no lock, because the handler writes
    // it on the polling thread.
    std::thread poster([&] { asio::post(game.executor(), [&] { ran = true; }); });
    EXPECT_TRUE(pollUntil(game, [&] { return ran; }));
    poster.join();
}

}  // namespace
}  // namespace engine
