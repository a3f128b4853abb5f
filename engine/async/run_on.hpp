#pragma once

// The hop between executors: run a piece of work elsewhere (usually the host pool) and resume
// the awaiting task on its own executor (usually the game executor) with the result or the
// exception. Host code includes this; game code only sees `Task`.
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>
#include <type_traits>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

namespace detail {

template <class F>
Task<std::invoke_result_t<F&>> invokeHere(F work) {
    co_return work();
}

}  // namespace detail

// Runs the synchronous `work` on `where`; the awaiting task continues on its own executor.
template <class F>
Task<std::invoke_result_t<F&>> runOn(const Executor& where, F work) {
    return asio::co_spawn(where, detail::invokeHere(std::move(work)), asio::use_awaitable);
}

// Runs the task `work` on `where`; the awaiting task continues on its own executor.
template <class T>
Task<T> runOn(const Executor& where, Task<T> work) {
    return asio::co_spawn(where, std::move(work), asio::use_awaitable);
}

}  // namespace engine
