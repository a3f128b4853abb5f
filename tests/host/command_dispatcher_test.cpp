/*
 * Checks how command_dispatcher takes a call by service and operation name to its handler and
 * brings the reply or the error back to the calling task. An operation has to be registered with
 * add or add_final and also be granted before a call reaches it. The fixture's call starts a game
 * task, polls the game executor and returns what became of it. The thread of the test does that
 * polling, so it plays the main thread, while pool work runs on a separate worker.
 */
#include "host/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/async/game_executor.hpp"
#include "engine/async/host_pool.hpp"
#include "engine/async/start.hpp"
#include "game/host_error.hpp"
#include "tests/engine/async/async_test_support.hpp"

namespace host {
namespace {

using nlohmann::json;
using runs_on = command_dispatcher::runs_on;

// What became of one call: its reply or its error, and the thread it resumed on.
struct outcome {
    std::optional<json> reply;
    std::optional<std::string> error;
    std::thread::id resumed_on;
    bool finished = false;
};

// A dispatcher whose main thread is the test's game executor and whose pool is its own.
struct CommandDispatcherTest : ::testing::Test {
    engine::GameExecutor game;
    engine::HostPool pool{1};
    // Uses the executors of game and pool, which are therefore declared before it.
    command_dispatcher dispatcher{game.executor(), pool.executor()};
    // Stays empty until a handler made by add_echo has run, which lets a test prove that nothing
    // ran.
    std::optional<std::thread::id> ran_on;

    // Calls service.operation from a game task and polls until it has finished, or for a while.
    outcome call(const std::string& service, const std::string& operation, json args = {}) {
        outcome result;
        engine::spawn(game.executor(), [&]() -> engine::Task<void> {
            try {
                auto reply = dispatcher.call(service, operation, std::move(args));
                result.reply = co_await std::move(reply);
            } catch (const game::HostError& error) {
                result.error = error.what();
            }
            // Read after the co_await, so it names the thread on which the task went on, after an
            // error as well as after a reply.
            result.resumed_on = std::this_thread::get_id();
            result.finished = true;
        });
        engine::pollUntil(game, [&] { return result.finished; });
        return result;
    }

    // Registers a handler that notes its thread and returns its arguments, so that the reply also
    // shows that they arrived intact. Granting is left to the test.
    void add_echo(const std::string& service, const std::string& operation, runs_on where) {
        dispatcher.add(service, operation, where, [this](const json& args) {
            ran_on = std::this_thread::get_id();
            return args;
        });
    }
};

TEST_F(CommandDispatcherTest, EachOperationRunsWhereItIsRegisteredAndTheCallerResumesAtHome) {
    add_echo("window", "close", runs_on::main_thread);
    add_echo("store", "get", runs_on::pool);
    dispatcher.grant({{"window", "close"}, {"store", "get"}});

    const outcome on_main = call("window", "close", {{"value", 1}});
    EXPECT_EQ(on_main.reply, json({{"value", 1}}));
    EXPECT_EQ(ran_on, std::this_thread::get_id()) << "main-thread work runs on the game's loop";

    const outcome on_pool = call("store", "get", {{"key", "volume"}});
    EXPECT_EQ(on_pool.reply, json({{"key", "volume"}}));
    EXPECT_NE(ran_on, std::this_thread::get_id()) << "pool work runs on a worker";
    // The handler ran on a worker, but the task that asked for it goes on where the game executor
    // is polled.
    EXPECT_EQ(on_pool.resumed_on, std::this_thread::get_id());
}

TEST_F(CommandDispatcherTest, CallsThatAreNotGrantedOrNameNothingAreRefusedBeforeAnythingRuns) {
    add_echo("store", "keys", runs_on::pool);
    add_echo("store", "get", runs_on::pool);
    // fs.read is granted without being registered, and store.keys is registered without being
    // granted.
    dispatcher.grant({{"store", "get"}, {"fs", "read"}});
    struct Case {
        const char* service;
        const char* operation;
        const char* error;
    };
    // The cases are registered but not granted, granted but not registered, and neither. The
    // wording is the same for the three, so a caller cannot tell them apart.
    for (const Case& c : {Case{"store", "keys", "store.keys not allowed"},
                          Case{"fs", "read", "fs.read not allowed"},
                          Case{"store", "clear", "store.clear not allowed"}}) {
        const outcome refused = call(c.service, c.operation);
        EXPECT_TRUE(refused.finished);
        EXPECT_EQ(refused.error, c.error);
    }
    // Two handlers were registered, and neither was reached by the refused calls.
    EXPECT_FALSE(ran_on.has_value());
    // is_granted answers from the grants alone, without regard to whether the operation is
    // registered.
    EXPECT_TRUE(dispatcher.is_granted("fs", "read"));
    EXPECT_FALSE(dispatcher.is_granted(game::ops::STORE_KEYS));
}

TEST_F(CommandDispatcherTest, AFailingOperationReachesTheCallerAsAHostErrorWithItsText) {
    dispatcher.add(game::ops::STORE_LOAD, runs_on::pool,
                   [](const json&) -> json { throw std::runtime_error("disk full"); });
    dispatcher.add(game::ops::STORE_GET, runs_on::main_thread,
                   [](const json&) -> json { throw game::HostError("no such store"); });
    // at throws when the key is missing, and the exception from the json library names that key in
    // its text.
    dispatcher.add(game::ops::STORE_SET, runs_on::pool,
                   [](const json& args) { return json(args.at("missing").get<int>()); });
    dispatcher.grant({{"store", "load"}, {"store", "get"}, {"store", "set"}});

    EXPECT_EQ(call("store", "load").error, "disk full");
    // The text of a HostError arrives as it was thrown, with nothing added.
    EXPECT_EQ(call("store", "get").error, "no such store");
    // An empty object is passed on purpose: the default argument is a json null, on which at would
    // fail for its type and not name the key.
    const outcome bad_arguments = call("store", "set", json::object());
    ASSERT_TRUE(bad_arguments.error.has_value());
    EXPECT_NE(bad_arguments.error->find("missing"), std::string::npos) << *bad_arguments.error;
}

TEST_F(CommandDispatcherTest, AFinalOperationRunsButItsCallerIsNeverResumed) {
    int restarts = 0;
    dispatcher.add_final(game::ops::PROCESS_RESTART, runs_on::main_thread, [&](const json&) {
        ++restarts;
        return json();
    });
    dispatcher.grant({{"process", "restart"}});
    outcome parked;
    // Written out instead of using call, which would poll for a finish that is not meant to come.
    engine::spawn(game.executor(), [&]() -> engine::Task<void> {
        auto reply = dispatcher.call("process", "restart", {});
        parked.reply = co_await std::move(reply);
        parked.finished = true;
    });
    EXPECT_TRUE(engine::pollUntil(game, [&] { return restarts == 1; }));
    // Work still queued after the restart is run to the end, so a task resumed by mistake would
    // have set finished before the check.
    while (game.poll() > 0) {
    }
    EXPECT_FALSE(parked.finished);
}

TEST_F(CommandDispatcherTest, OperationsAreListedInTheOrderTheyWereRegistered) {
    add_echo("store", "load", runs_on::pool);
    dispatcher.add_final(game::ops::PROCESS_RESTART, runs_on::main_thread,
                         [](const json&) { return json(); });
    add_echo("window", "close", runs_on::main_thread);
    // The expected order is neither alphabetical nor grouped by thread, and it shows that add and
    // add_final fill the same list.
    EXPECT_EQ(dispatcher.registered(),
              (std::vector<command_dispatcher::operation_name>{
                  {"store", "load"}, {"process", "restart"}, {"window", "close"}}));
}

}  // namespace
}  // namespace host
