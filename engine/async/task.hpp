#pragma once

// The game side's view of asynchronous work: a task type and a way to start one. Only the small
// awaitable header is included here, so most translation units never pay for <asio.hpp>.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <exception>
#include <functional>

namespace engine {

// A lazily started coroutine; `co_await` it from another task, or hand it to `spawn`.
// FIXME: GCC 12 destroys temporaries twice when they are created in the same full-expression as
// a co_await (`co_await f(std::string("x"))` crashes). Until the compiler is newer, build such
// arguments into named variables, then `co_await std::move(task)`.
template <class T = void>
using Task = asio::awaitable<T>;

// Where a task runs: the game executor or the host pool.
using Executor = asio::any_io_executor;

// Called on the task's executor with the exception that ended a spawned task.
using TaskErrorHandler = std::function<void(std::exception_ptr)>;

// Starts `task` on `executor` without waiting for it. An exception that ends the task goes to
// `onError`; without one it is dropped, because a detached task has no one to report to.
void spawn(const Executor& executor, Task<void> task, TaskErrorHandler onError = {});

// Starts the task that `makeTask` returns and keeps `makeTask` alive until the task ends. Use
// this for lambda coroutines: their captures live in the lambda object, which a plain
// `spawn(executor, lambda())` would destroy while the task still runs.
void spawn(const Executor& executor, std::function<Task<void>()> makeTask,
           TaskErrorHandler onError = {});

}  // namespace engine
