/*
 * Runs work on a new thread with a stack of STACK_SIZE bytes and blocks until it ends. That wait
 * is why the job can live on the caller's stack.
 */
#include "host/startup_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>

namespace host {

namespace {

struct job {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* run_job(void* argument) {
    auto* task = static_cast<job*>(argument);
    try {
        (*task->work)();
    } catch (...) {
        // An exception leaving a thread's entry function would end the process, so it is carried
        // back to run.
        task->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void startup_thread::run(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, STACK_SIZE);
    job task{&work, nullptr};
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes, run_job, &task);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        throw creation_failed(std::strerror(error));
    }
    // The join must come before task.error is read, since the thread writes it.
    pthread_join(thread, nullptr);
    if (task.error) {
        std::rethrow_exception(task.error);
    }
}

}  // namespace host
