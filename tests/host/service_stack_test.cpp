/*
 * Checks the services composed as a whole: registration, the store observer, the updater's events,
 * the log hook and the activity monitor. The game and the pool share one executor and the timers
 * are virtual, so work moves only when a test polls the game or advances the clock. Requests go in
 * through the game's host interface; what comes out is collected in plain vectors, either by the
 * hooks given to the stack or by listeners.
 */
#include "host/service_stack.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/game_executor.hpp"
#include "engine/async/start.hpp"
#include "host/services.hpp"
#include "host/virtual_scheduler.hpp"
#include "tests/engine/async/async_test_support.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A keyboard that was typed on a moment ago, every time it is asked.
struct typing_keyboard : key_age_source {
    key_ages ages() override { return {0.05, 0.02, std::numeric_limits<double>::infinity()}; }
};

// Fills the stack's need for a window; no test here calls a window operation.
struct null_window : window_ops {
    void start_dragging() override {}
    void close() override {}
    void set_always_on_top(bool) override {}
    bool is_always_on_top() const override { return false; }
};

// One stack on one thread and virtual time, as the headless runner composes it; what it is
// handed in (store observer, log, updater) is recorded.
struct ServiceStackTest : ::testing::Test {
    // The stack is declared last because it holds references to the members above and its hooks
    // write to the two vectors; it is therefore destroyed before them. With everything on one
    // thread, those vectors need no lock.
    engine::GameExecutor game;
    virtual_scheduler timers;
    temp_folder folder;
    null_window window;
    std::vector<json> changes;
    std::vector<std::string> lines;
    service_stack services{service_stack::parts{
        .game = game.executor(),
        .pool = game.executor(),
        .timers = timers,
        .store_folder = folder.path(),
        .window = [this]() -> window_ops& { return window; },
        .ask = [](const json&) { return false; },
        .message = [](const json&) {},
        .restart = [] {},
        .register_updater =
            [this](command_dispatcher& dispatcher, service_stack::emitter emit) {
                // The emitter is captured by value, since the handler runs long after this
                // registering function has returned. It emits before it answers, so the progress
                // event is already sent when the game's check completes.
                dispatcher.add(game::ops::UPDATER_CHECK, command_dispatcher::runs_on::pool,
                               [emit](const json&) {
                                   emit("update-progress", {{"step", 1}});
                                   return json();
                               });
            },
        .on_store_change = [this](const json& change) { changes.push_back(change); },
        .log = [this](std::string_view line) { lines.emplace_back(line); }}};

    // Runs `body` as a game task and polls until it has finished.
    template <class Body>
    void run(Body body) {
        ASSERT_TRUE(engine::runTask(game, std::move(body)));
    }
};

TEST_F(ServiceStackTest, EveryOperationIsRegisteredInOrderWithTheUpdaterInItsPlace) {
    std::vector<command_dispatcher::operation_name> expected;
    // Keeps only the updater's entries, in registration order. The fixture registers just the
    // check, so one name must remain, and the first and last entries show that the updater lies
    // between the store and the window.
    for (const auto& operation : services.dispatcher().registered()) {
        if (operation.first == "updater") {
            expected.push_back(operation);
        }
    }
    EXPECT_EQ(expected, (std::vector<command_dispatcher::operation_name>{{"updater", "check"}}));
    EXPECT_EQ(services.dispatcher().registered().front().first, "store");
    EXPECT_EQ(services.dispatcher().registered().back().first, "window");
}

TEST_F(ServiceStackTest, StoreChangesAreObservedThenSentAndTheGameLogsThroughTheHook) {
    // The fixture leaves the grants out, so each test that sends requests has to apply them first,
    // or they would be refused.
    services.dispatcher().grant(granted_operations());
    std::vector<game::HostEvent> received;
    // Each request is named before it is awaited: GCC destroys a co_await's temporaries twice.
    run([&]() -> engine::Task<void> {
        game::Host& host = services.game_host();
        // One recorder serves both events, so a single list shows their order as well as their
        // payloads.
        const auto record = [&](const game::HostEvent& event) { received.push_back(event); };
        auto listened = host.listen("store://change", record);
        co_await std::move(listened);
        auto listened_too = host.listen("update-progress", record);
        co_await std::move(listened_too);
        auto opened = host.loadStore("save-data.json", {});
        const game::StoreHandle store = co_await std::move(opened);
        auto written = host.setStoreValue(store, "currency", 250);
        co_await std::move(written);
        auto checked = host.checkForUpdate();
        co_await std::move(checked);
        host.log("repaired the save");
    });
    // Both events are delivered through the game's executor and may come after the task has ended.
    ASSERT_TRUE(engine::pollUntil(game, [&] { return received.size() == 2; }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["key"], "currency");
    EXPECT_EQ(changes[0]["value"], 250);
    EXPECT_EQ(received[0].event, "store://change");
    // The observer and the listener must see the same change, so the payloads are compared whole
    // and not just by key.
    EXPECT_EQ(received[0].payload, changes[0]);
    EXPECT_EQ(received[1].event, "update-progress");
    EXPECT_EQ(lines, std::vector<std::string>{"repaired the save"});
}

TEST_F(ServiceStackTest, TheActivityMonitorAnnouncesOnTheStacksTimers) {
    services.dispatcher().grant(granted_operations());
    // Empty until an event arrives, which keeps "no event yet" apart from an event that says
    // false.
    std::optional<bool> active;
    run([&]() -> engine::Task<void> {
        auto listened = services.game_host().listen(
            "activity-changed",
            [&](const game::HostEvent& event) { active = event.payload.get<bool>(); });
        co_await std::move(listened);
    });
    EXPECT_EQ(services.monitor(), nullptr);
    typing_keyboard keyboard;
    services.start_activity_monitor(keyboard);
    ASSERT_NE(services.monitor(), nullptr);
    EXPECT_FALSE(active.has_value()) << "the first poll waits for the timers";
    // Advancing by zero runs what is already due, and the first poll is. That only sends the
    // event; the game still has to be polled before the listener hears it.
    timers.advance(0ms);
    ASSERT_TRUE(engine::pollUntil(game, [&] { return active.has_value(); }));
    EXPECT_TRUE(*active);
}

}  // namespace
}  // namespace host
