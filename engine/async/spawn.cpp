#include <asio/co_spawn.hpp>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

void spawn(const Executor& executor, Task<void> task, TaskErrorHandler onError) {
    asio::co_spawn(executor, std::move(task),
                   [onError = std::move(onError)](const std::exception_ptr& error) {
                       if (error && onError) {
                           onError(error);
                       }
                   });
}

}  // namespace engine
