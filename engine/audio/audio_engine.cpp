/*
 * Lets the caller's executor take a turn, then runs the engine's own decode there in one
 * uninterrupted piece.
 */
#include "engine/audio/audio_engine.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace engine {

Task<AudioEngine::Buffer> AudioEngine::load(std::string path) {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    co_return decode(path);
}

}  // namespace engine
