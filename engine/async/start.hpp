#pragma once

// Eagerly started tasks. A `Task` does nothing until awaited; a request to the host must go out
// when it is made, even if the caller never waits for it, so requests are started at once and
// their result is kept for whoever awaits it later.
#include <asio/async_result.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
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

// The awaiter of a started task, waiting for its end: its completion handler, whatever its type.
struct Waiting {
    virtual ~Waiting() = default;
    // Resumes the awaiter on its own executor, on a turn of its own.
    virtual void resume() = 0;
};

template <class Handler>
struct WaitingHandler final : Waiting {
    explicit WaitingHandler(Handler h) : handler(std::move(h)) {}
    void resume() override { asio::post(std::move(handler)); }
    Handler handler;
};

// Shared by the running task and its awaiter, both on the same executor, so no lock is needed.
// The awaiter's handler is held here rather than in a timer, so that the executor needs no
// reactor, which would cost it a system call on every poll.
template <class T>
struct StartedState : StartedValue<T> {
    void finish(std::exception_ptr failure) {
        error = std::move(failure);
        done = true;
        if (const std::unique_ptr<Waiting> awaiter = std::move(waiting)) {
            awaiter->resume();
        }
    }

    std::unique_ptr<Waiting> waiting;
    std::exception_ptr error;
    bool done = false;
};

template <class T>
Task<T> awaitStarted(std::shared_ptr<StartedState<T>> state) {
    if (!state->done) {
        // Named, not temporaries of the co_await's expression (see Task).
        const auto keepHandler = [&state](auto handler) {
            state->waiting =
                std::make_unique<WaitingHandler<decltype(handler)>>(std::move(handler));
        };
        auto finished = asio::async_initiate<decltype(asio::use_awaitable), void()>(
            keepHandler, asio::use_awaitable);
        co_await std::move(finished);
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
    auto state = std::make_shared<detail::StartedState<T>>();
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
