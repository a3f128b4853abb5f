#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace host {

// The thread that builds the application's fixed context: it has a stack of its own size and
// the caller waits for it to finish.
class startup_thread {
public:
    static constexpr std::size_t STACK_SIZE = 8 * 1024 * 1024;

    // The thread itself could not be created; `what()` carries the system's error.
    class creation_failed : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Runs `work` on a new thread with an 8 MiB stack and waits for it; an exception thrown by
    // `work` is rethrown here.
    static void run(const std::function<void()>& work);
};

}  // namespace host
