/*
 * Posts to the awaiting task's own executor and resumes from there, behind the handlers queued
 * earlier.
 */
#include "engine/async/next_turn.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace engine {

Task<void> nextTurn() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

}  // namespace engine
