#pragma once

// Eagerly started tasks. A `Task` does nothing until awaited; a request to the host must go out
// when it is made, even if the caller never waits for it, so requests are started at once and
// their result is kept for whoever awaits it later.
#include <asio/co_spawn.hpp>
#include <asio/experimental/channel.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

namespace detail {

template <class T>
struct StartedValue {
    std::optional<T> value;
};

template <>
struct StartedValue<void> {};

// Shared by the running task and its awaiter, both on the same executor, so no lock is needed.
// The awaiter waits on a channel rather than a timer, so that the executor needs no reactor,
// which would cost it a system call on every poll; like a timer's, a wait still pending when
// the executor's context ends is dropped with it.
template <class T>
struct StartedState : StartedValue<T> {
    explicit StartedState(const Executor& executor) : finished(executor, 1) {}

    void finish(std::exception_ptr failure) {
        error = std::move(failure);
        done = true;
        finished.try_send(std::error_code{}, true);
    }

    // Carries one "finished" (a signature of an error code alone is ambiguous to the channel).
    asio::experimental::channel<void(std::error_code, bool)> finished;
    std::exception_ptr error;
    bool done = false;
};

template <class T>
Task<T> awaitStarted(std::shared_ptr<StartedState<T>> state) {
    if (!state->done) {
        std::error_code ignored;
        co_await state->finished.async_receive(asio::redirect_error(asio::use_awaitable, ignored));
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*state->value);
    }
}

}  // namespace detail

// Starts `task` on `executor` now and returns a task that yields its result (or rethrows its
// exception) when awaited. Await the result on the same executor, at most once.
template <class T>
Task<T> start(const Executor& executor, Task<T> task) {
    auto state = std::make_shared<detail::StartedState<T>>(executor);
    if constexpr (std::is_void_v<T>) {
        asio::co_spawn(executor, std::move(task),
                       [state](std::exception_ptr error) { state->finish(std::move(error)); });
    } else {
        asio::co_spawn(executor, std::move(task), [state](std::exception_ptr error, T value) {
            if (!error) {
                state->value = std::move(value);
            }
            state->finish(std::move(error));
        });
    }
    return detail::awaitStarted(std::move(state));
}

}  // namespace engine
