/*
 * Checks that one data folder admits one running instance, first on the lock alone and then
 * through whole applications. The lock tests probe from this process and, with the flock command,
 * from another one. The application tests start a second application inside a callback of the
 * first one's run, while the first still holds its lock. The windows are fakes, and flags set in
 * the callbacks show how far a start got.
 */
#include "host/instance_lock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/async/game_executor.hpp"
#include "host/application.hpp"
#include "host/unavailable_key_age_source.hpp"
#include "tests/engine/async/async_test_support.hpp"
#include "tests/host/closable_window.hpp"
#include "tests/host/temp_folder.hpp"

// posix_spawnp needs the environment passed to it, and POSIX leaves this declaration to the
// program.
extern char** environ;

namespace host {
namespace {

// Whether another process could take the lock on the folder right now (flock(1), not waiting).
bool free_for_another_process(const std::filesystem::path& folder) {
    // The command runs true under the lock and gives it back on exit, so a successful probe leaves
    // the folder free.
    return std::system(("flock --nonblock '" + folder.string() + "' true").c_str()) == 0;
}

TEST(InstanceLockTest, OneHolderPerFolderUntilItGoes) {
    temp_folder folder;
    // None of these folders exist yet; taking the lock has to create them.
    const auto data = folder.path() / "not" / "yet" / "there";
    auto first = std::make_unique<instance_lock>(data);
    EXPECT_TRUE(first->held());
    EXPECT_EQ(first->folder(), data);
    // A second lock in the same process is refused as well, so the lock cannot be one that belongs
    // to the process as a whole.
    EXPECT_FALSE(instance_lock(data).held());
    EXPECT_FALSE(free_for_another_process(data));
    first.reset();
    EXPECT_TRUE(free_for_another_process(data));
    EXPECT_TRUE(instance_lock(data).held());
}

// Nothing in the folder can be deleted or replaced to let a second instance in, and a folder
// the player cannot write is locked all the same.
TEST(InstanceLockTest, WhatLiesInTheFolderDoesNotMatter) {
    temp_folder folder;
    write_text(folder.path() / "korvan.lock", "left by an older version");
    const instance_lock first(folder.path());
    ASSERT_TRUE(first.held());
    std::filesystem::remove(folder.path() / "korvan.lock");
    EXPECT_FALSE(instance_lock(folder.path()).held());
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0555));
    // Without write permission the folder can still be checked, and the answer is still "held by
    // another" rather than an exception.
    EXPECT_FALSE(instance_lock(folder.path()).held());
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
}

TEST(InstanceLockTest, AFolderThatCannotBeMadeIsAnError) {
    temp_folder folder;
    write_text(folder.path() / "file", "");
    // A path below a regular file can never become a folder. This throws, while a lock that is
    // merely taken reports held() as false.
    EXPECT_THROW(instance_lock(folder.path() / "file" / "data"), std::system_error);
}

// A restarted instance starts while this one still runs: the lock must not pass to it.
TEST(InstanceLockTest, AProgramStartedWhileHoldingItDoesNotKeepIt) {
    temp_folder folder;
    auto lock = std::make_unique<instance_lock>(folder.path());
    ASSERT_TRUE(lock->held());
    // The argument list takes pointers to non-const characters, so these are arrays and not string
    // literals.
    char program[] = "sleep";
    char duration[] = "60";
    char* argv[] = {program, duration, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, program, nullptr, nullptr, argv, environ), 0);
    // The child is still asleep here. Had it inherited the lock's descriptor, the lock would stay
    // taken after this reset.
    lock.reset();
    // Stored before the child is killed, because its death would free an inherited lock and hide
    // the mistake.
    const bool free = instance_lock(folder.path()).held();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(free);
}

// Supplies a key age source that needs no devices; the last setting, left empty here, is the
// relaunch callback that the restart test fills in.
application::settings settings_for(const std::filesystem::path& data) {
    return {{}, data, [] { return std::make_unique<unavailable_key_age_source>(); }, {}};
}

TEST(SingleInstanceTest, ASecondStartOnTheSameDataFolderSaysSoAndEndsWithStatus0) {
    temp_folder folder;
    engine::GameExecutor game;
    closable_window window;
    application first(game.executor(), settings_for(folder.path()));
    // Starts without a value, so a second application that never ran cannot pass for one that
    // ended with 0.
    std::optional<int> second_status;
    std::string second_log;
    bool second_opened_a_window = false;
    const int first_status =
        first.run({[&]() -> window_ops& { return window; }, [](game::Host&) {},
                   [&] {
                       engine::GameExecutor other_game;
                       application second(other_game.executor(), settings_for(folder.path()));
                       ::testing::internal::CaptureStderr();
                       // The second run must end before it asks for a window. If it does ask, the
                       // flag records it and the shared fake keeps the test going.
                       second_status = second.run({[&]() -> window_ops& {
                                                       second_opened_a_window = true;
                                                       return window;
                                                   },
                                                   [](game::Host&) {}, [] {}});
                       second_log = ::testing::internal::GetCapturedStderr();
                   }});
    EXPECT_EQ(first_status, 0);
    // Finding the game already running is a normal end and not a failure, and the first instance
    // also ends with 0.
    EXPECT_EQ(second_status, 0);
    EXPECT_FALSE(second_opened_a_window);
    EXPECT_THAT(second_log, ::testing::HasSubstr("Korvan is already running"));
    EXPECT_THAT(second_log, ::testing::HasSubstr(folder.path().string()));
}

// Running without the lock could put a second instance beside this one: the start is refused.
TEST(SingleInstanceTest, ADataFolderThatCannotBeLockedRefusesTheStartWithStatus101) {
    temp_folder folder;
    // A file where a parent folder should be makes the lock throw; run has to turn that into a
    // status and a log line.
    write_text(folder.path() / "file", "");
    engine::GameExecutor game;
    closable_window window;
    application app(game.executor(), settings_for(folder.path() / "file" / "data"));
    bool opened_a_window = false;
    ::testing::internal::CaptureStderr();
    const int status = app.run({[&]() -> window_ops& {
                                    opened_a_window = true;
                                    return window;
                                },
                                [](game::Host&) {}, [] {}});
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Differs from the 0 of a second start, so a caller can tell "already running" from "could not
    // check".
    EXPECT_EQ(status, application::FAILURE_STATUS);
    EXPECT_FALSE(opened_a_window);
    EXPECT_THAT(log, ::testing::HasSubstr("cannot make sure Korvan runs only once"));
}

TEST(SingleInstanceTest, AnotherDataFolderIsAnotherInstance) {
    temp_folder one;
    temp_folder other;
    engine::GameExecutor game;
    closable_window window;
    application first(game.executor(), settings_for(one.path()));
    bool second_ran = false;
    first.run({[&]() -> window_ops& { return window; }, [](game::Host&) {},
               [&] {
                   engine::GameExecutor other_game;
                   application second(other_game.executor(), settings_for(other.path()));
                   // Reaching the last callback proves the second start was let through while the
                   // first was still running.
                   second.run({[&]() -> window_ops& { return window; }, [](game::Host&) {},
                               [&] { second_ran = true; }});
               }});
    EXPECT_TRUE(second_ran);
}

TEST(SingleInstanceTest, ARestartedInstanceFindsTheDataFolderFree) {
    temp_folder folder;
    engine::GameExecutor game;
    closable_window window;
    // Stays empty if the relaunch callback is never called, which then fails the comparison at the
    // end.
    std::optional<bool> free_at_relaunch;
    application app(game.executor(), {{},
                                      folder.path(),
                                      [] { return std::make_unique<unavailable_key_age_source>(); },
                                      [&](const std::vector<std::string>&) {
                                          // Probed inside the callback, at the moment a new
                                          // instance would start. Releasing the lock any later
                                          // would make that instance find the folder taken and
                                          // end.
                                          free_at_relaunch =
                                              free_for_another_process(folder.path());
                                      }});
    // The second callback queues the restart on the game executor, and the third polls that
    // executor until the restart has closed the window. Only then can run finish and relaunch.
    app.run({[&]() -> window_ops& { return window; },
             [&](game::Host& host) { engine::spawn(game.executor(), host.restart()); },
             [&] { EXPECT_TRUE(engine::pollUntil(game, [&] { return window.closed; })); }});
    EXPECT_EQ(free_at_relaunch, true);
}

}  // namespace
}  // namespace host
