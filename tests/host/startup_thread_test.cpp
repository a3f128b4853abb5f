/*
 * Checks that startup work runs on a separate thread with a stack of fixed size and that its
 * exceptions come back to the caller.
 */
#include "host/startup_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace host {
namespace {

TEST(StartupThreadTest, TheWorkRunsOnAnotherThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    std::thread::id worker;
    // The call returns only after the work is done, so the locals it fills can be read straight
    // away.
    startup_thread::run([&] {
        pthread_attr_t attributes;
        // Reads the attributes of the running thread itself, not the defaults for new ones.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        worker = std::this_thread::get_id();
    });
    EXPECT_EQ(stack, 8u * 1024 * 1024);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(StartupThreadTest, AFailureOfTheWorkReachesTheCaller) {
    EXPECT_THROW(startup_thread::run([] { throw std::logic_error("bad context"); }),
                 std::logic_error);
}

}  // namespace
}  // namespace host
