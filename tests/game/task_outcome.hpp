#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "engine/async/task.hpp"

namespace game::testing {

// How a task started by a test ended: kept apart from the test's stack, so the task may
// outlive the statement that started it.
struct TaskOutcome {
    bool done = false;
    std::exception_ptr failure;

    bool failed() const { return failure != nullptr; }

    // Starts `task` on `executor`; the outcome fills in once the executor has run it to its end.
    static std::shared_ptr<TaskOutcome> launch(const engine::Executor& executor,
                                               engine::Task<void> task) {
        auto outcome = std::make_shared<TaskOutcome>();
        engine::spawn(executor, track(std::move(task), outcome));
        return outcome;
    }

private:
    static engine::Task<void> track(engine::Task<void> task, std::shared_ptr<TaskOutcome> into) {
        try {
            co_await std::move(task);
        } catch (...) {
            into->failure = std::current_exception();
        }
        into->done = true;
    }
};

}  // namespace game::testing
