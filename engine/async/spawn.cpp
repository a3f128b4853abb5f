#include <asio/co_spawn.hpp>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

namespace {

auto reportTo(TaskErrorHandler onError) {
    return [onError = std::move(onError)](const std::exception_ptr& error) {
        if (error && onError) {
            onError(error);
        }
    };
}

}  // namespace

void spawn(const Executor& executor, Task<void> task, TaskErrorHandler onError) {
    asio::co_spawn(executor, std::move(task), reportTo(std::move(onError)));
}

void spawn(const Executor& executor, std::function<Task<void>()> makeTask,
           TaskErrorHandler onError) {
    // co_spawn keeps the function object in the task's own frame while the task runs.
    asio::co_spawn(executor, std::move(makeTask), reportTo(std::move(onError)));
}

}  // namespace engine
