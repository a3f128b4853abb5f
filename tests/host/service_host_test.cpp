/*
 * Checks the path of a request from the game's host interface through the dispatcher to the
 * services and back, along with the events that travel the other way. The fixture registers the
 * services with a recording window and scripted dialogs, then applies the grants. Tests run
 * coroutines on the game executor, polled on the test's own thread, while a two-worker pool serves
 * the operations that run elsewhere. Thread ids noted along the way show where each part was
 * carried out.
 */
#include "host/service_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/async/game_executor.hpp"
#include "engine/async/host_pool.hpp"
#include "game/host_error.hpp"
#include "host/services.hpp"
#include "host/virtual_scheduler.hpp"
#include "tests/engine/async/async_test_support.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using nlohmann::json;

// Only dragging notes its thread; closing and the on-top flag just keep the state that the tests
// read back.
struct recording_window : window_ops {
    void start_dragging() override { threads.push_back(std::this_thread::get_id()); }
    void close() override { closed = true; }
    void set_always_on_top(bool on_top) override { always_on_top = on_top; }
    bool is_always_on_top() const override { return always_on_top; }

    std::vector<std::thread::id> threads;
    bool closed = false;
    bool always_on_top = false;
};

// The updater's operations, answering null: their own tests are the updater's.
void register_updater_stand_ins(command_dispatcher& dispatcher) {
    // These make the updater's names count as registered, so a grant that names one of them finds
    // an operation.
    for (const game::HostOperation& operation :
         {game::ops::UPDATER_CHECK, game::ops::UPDATER_DOWNLOAD, game::ops::UPDATER_INSTALL,
          game::ops::UPDATER_DOWNLOAD_AND_INSTALL}) {
        dispatcher.add(operation, command_dispatcher::runs_on::pool,
                       [](const json&) { return json(); });
    }
}

// The real services behind the real grants, with a recording window and scripted dialogs.
struct ServiceHostTest : ::testing::Test {
    // Declaration order matters here: the hub, the dispatcher and the host take executors or
    // references from members above them, and destruction runs in reverse, so what they use
    // outlives them.
    engine::GameExecutor game;
    engine::HostPool pool{2};
    temp_folder folder;
    virtual_scheduler clock;
    event_hub events{game.executor()};
    // Changes in a store leave through this callback into the event hub, which is how a set
    // reaches the game's listeners.
    store_registry stores{
        folder.path(), clock,
        [this](const std::string& name, const json& payload) { events.emit(name, payload); }};
    recording_window window;
    std::vector<std::thread::id> dialog_threads;
    int restarts = 0;
    command_dispatcher dispatcher{game.executor(), pool.executor()};
    service_host host{game.executor(), dispatcher, events};

    void SetUp() override {
        // The scripted question answers from its arguments, true only for an okLabel of "Install",
        // so a true answer also shows that the arguments arrived.
        register_services(dispatcher, {stores, [this]() -> window_ops& { return window; },
                                       [this](const json& args) {
                                           dialog_threads.push_back(std::this_thread::get_id());
                                           return args["okLabel"] == "Install";
                                       },
                                       [this](const json&) {
                                           dialog_threads.push_back(std::this_thread::get_id());
                                       },
                                       [this] { ++restarts; }, &register_updater_stand_ins});
        // Registering is not enough: until it is granted, an operation is answered with "not
        // allowed".
        dispatcher.grant(granted_operations());
    }

    // Runs `body` as a game task and polls until it has finished.
    template <class Body>
    void run(Body body) {
        // A failed ASSERT returns from this helper only, so the calling test goes on; tests that
        // need a result check it again themselves.
        ASSERT_TRUE(engine::runTask(game, std::move(body)));
    }
};

TEST(ServiceRegistrationTest, ServicesAreRegisteredStoreFirstThenUpdaterDialogsAndProcess) {
    engine::GameExecutor game;
    engine::HostPool pool{1};
    temp_folder folder;
    virtual_scheduler clock;
    store_registry stores{folder.path(), clock, {}};
    command_dispatcher dispatcher{game.executor(), pool.executor()};
    // Empty functions will do for the window, dialogs and restart, because this test registers the
    // operations but runs none of them.
    register_services(dispatcher, {stores, {}, {}, {}, {}, [](command_dispatcher& updater) {
                                       updater.add(game::ops::UPDATER_CHECK,
                                                   command_dispatcher::runs_on::pool,
                                                   [](const json&) { return json(); });
                                   }});
    std::vector<std::string> services;
    // Neighbours with the same service are folded into one entry: store, store, updater becomes
    // store, updater. A service whose operations were split up would show twice and fail the
    // comparison.
    for (const auto& [service, operation] : dispatcher.registered()) {
        if (services.empty() || services.back() != service) {
            services.push_back(service);
        }
    }
    EXPECT_EQ(services,
              (std::vector<std::string>{"store", "updater", "dialog", "process", "window"}));
}

TEST_F(ServiceHostTest, EveryGrantedOperationExists) {
    const auto& registered = dispatcher.registered();
    for (const auto& operation : granted_operations()) {
        if (operation.first != "event") {  // the event service is the host's own, not an operation
            EXPECT_NE(std::find(registered.begin(), registered.end(), operation), registered.end())
                << operation.first << "." << operation.second << " is granted but does not exist";
        }
    }
}

TEST_F(ServiceHostTest, TheStoreRoundTripsThroughTheGrantedOperations) {
    std::optional<game::StoreEntry> entry;
    std::optional<std::thread::id> resumed_on;
    run([&]() -> engine::Task<void> {
        // The options give the currency as 0, so reading 250 later cannot come from them.
        game::StoreOptions options{true, {{"currency", 0}}};
        auto opened = host.loadStore("save-data.json", std::move(options));
        const game::StoreHandle handle = co_await std::move(opened);
        auto written = host.setStoreValue(handle, "currency", 250);
        co_await std::move(written);
        auto read = host.getStoreValue(handle, "currency");
        entry = co_await std::move(read);
        resumed_on = std::this_thread::get_id();
    });
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->value, 250);
    EXPECT_TRUE(entry->exists);
    EXPECT_EQ(*resumed_on, std::this_thread::get_id());
}

TEST_F(ServiceHostTest, AnOperationOutsideTheGrantsIsRefusedAndChangesNothing) {
    int ungranted_runs = 0;
    // Added after the fixture has applied its grants, so this operation exists but is not granted.
    // The counter tells a real refusal from one reported after the handler has already run.
    dispatcher.add("process", "exit", command_dispatcher::runs_on::pool, [&](const json&) {
        ++ungranted_runs;
        return json();
    });
    std::vector<std::string> errors;
    run([&]() -> engine::Task<void> {
        for (const auto& [service, operation] : std::vector<std::pair<std::string, std::string>>{
                 {"store", "keys"}, {"process", "exit"}, {"store", "clear"}, {"fs", "read"}}) {
            // No service named fs is registered, yet it must get the same answer as the others:
            // the grant is what decides the message, not whether the operation exists.
            auto refused = host.request(service, operation, {{"rid", 1}});
            try {
                co_await std::move(refused);
            } catch (const game::HostError& error) {
                errors.emplace_back(error.what());
            }
        }
    });
    EXPECT_EQ(errors,
              (std::vector<std::string>{"store.keys not allowed", "process.exit not allowed",
                                        "store.clear not allowed", "fs.read not allowed"}));
    EXPECT_EQ(ungranted_runs, 0);
}

TEST_F(ServiceHostTest, WindowOperationsRunOnTheMainThread) {
    std::optional<bool> on_top;
    run([&]() -> engine::Task<void> {
        co_await host.startDragging();
        co_await host.setAlwaysOnTop(true);
        on_top = co_await host.isAlwaysOnTop();
        co_await host.close();
    });
    // Dragging is the one call that records a thread, hence a single entry for four operations.
    // The test's thread polls the game, so it stands for the main thread here.
    ASSERT_EQ(window.threads.size(), 1u);
    EXPECT_EQ(window.threads[0], std::this_thread::get_id());
    EXPECT_EQ(on_top, true);
    EXPECT_TRUE(window.closed);
}

TEST_F(ServiceHostTest, AFailingOperationReportsItsErrorToTheGame) {
    std::optional<std::string> error;
    run([&]() -> engine::Task<void> {
        // No store has been loaded in this test, so no handle is valid. The store's error has to
        // cross back to the game and arrive as a HostError with its text intact.
        auto missing = host.getStoreValue(42, "currency");
        try {
            co_await std::move(missing);
        } catch (const game::HostError& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "no open store with handle 42");
}

// A dialog waits for its answer on a worker: the game thread goes on drawing meanwhile.
TEST_F(ServiceHostTest, DialogsReachTheirPartsOffTheGameThread) {
    std::optional<bool> confirmed;
    run([&]() -> engine::Task<void> {
        game::DialogRequest question{"Version 2 is out", "Update", "info", "Install", "Later"};
        confirmed = co_await host.ask(std::move(question));
        const std::string text = "Saved";
        const std::string title = "Korvan";
        const std::string kind = "info";
        auto shown = host.message(text, title, kind);
        co_await std::move(shown);
    });
    EXPECT_EQ(confirmed, true);
    // The question is answered before the message is sent, so the two workers' writes to this list
    // cannot overlap, and entry 0 belongs to the question.
    ASSERT_EQ(dialog_threads.size(), 2u);
    EXPECT_NE(dialog_threads[0], std::this_thread::get_id());
    EXPECT_NE(dialog_threads[1], std::this_thread::get_id());
}

TEST_F(ServiceHostTest, RestartIsCarriedOutAndNeverReturnsToTheGame) {
    bool returned = false;
    // Spawned directly, because the fixture's run helper waits for the task to finish and this one
    // never does.
    engine::spawn(game.executor(), [&]() -> engine::Task<void> {
        co_await host.restart();
        returned = true;
    });
    ASSERT_TRUE(engine::pollUntil(game, [&] { return restarts == 1; }));
    // One more poll gives a task that was wrongly resumed the chance to set the flag before it is
    // checked.
    game.poll();
    EXPECT_FALSE(returned);
}

TEST_F(ServiceHostTest, EventsFromAnyThreadReachListenersOnTheGameThread) {
    std::vector<json> payloads;
    std::vector<std::thread::id> threads;
    std::optional<game::ListenerId> id;
    run([&]() -> engine::Task<void> {
        auto listening = host.listen("activity-changed", [&](const game::HostEvent& event) {
            payloads.push_back(event.payload);
            threads.push_back(std::this_thread::get_id());
        });
        id = co_await std::move(listening);
    });
    // Joining makes sure the emit has returned before the test goes on; the listener itself runs
    // only once the game is polled.
    std::thread([&] { events.emit("activity-changed", true); }).join();
    // Nobody listens for this name, so its payload must not turn up in the list.
    events.emit("other", 1);
    ASSERT_TRUE(engine::pollUntil(game, [&] { return !payloads.empty(); }));
    run([&]() -> engine::Task<void> {
        auto stopping = host.unlisten("activity-changed", *id);
        co_await std::move(stopping);
    });
    // Sent after the listener was removed. If it were still delivered, the poll below would add
    // false to the payloads.
    events.emit("activity-changed", false);
    game.poll();
    EXPECT_EQ(payloads, std::vector<json>{true});
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(ServiceHostTest, ASetAnnouncesStoreChangeToListeners) {
    std::vector<json> changes;
    run([&]() -> engine::Task<void> {
        auto listening = host.listen("store://change", [&](const game::HostEvent& event) {
            changes.push_back(event.payload);
        });
        co_await std::move(listening);
        auto opened = host.loadStore("save-data.json", {});
        const auto handle = co_await std::move(opened);
        auto written = host.setStoreValue(handle, "volume", 0.5);
        co_await std::move(written);
    });
    // The event travels apart from the reply to the set, so it may still be on its way when the
    // task ends.
    ASSERT_TRUE(engine::pollUntil(game, [&] { return !changes.empty(); }));
    EXPECT_EQ(changes[0]["key"], "volume");
    EXPECT_EQ(changes[0]["value"], 0.5);
}

TEST_F(ServiceHostTest, TwoSetsOfOneKeyAreAppliedInTheOrderTheyWereMade) {
    // The first value is large enough that applying it takes the worker a while; the second,
    // sent at once after it, must still land last.
    json large = json::array();
    for (int i = 0; i < 300'000; ++i) {
        large.push_back(i);
    }
    std::optional<game::StoreHandle> handle;
    run([&]() -> engine::Task<void> {
        auto opened = host.loadStore("save-data.json", {});
        handle = co_await std::move(opened);
    });
    int applied = 0;
    // Both tasks are spawned before the game is polled again, so the second set does not wait for
    // the first one's answer. With two workers in the pool, only the ordering of the store's
    // operations keeps the small value from overtaking the large one. Each task holds its own copy
    // of the value, as the loop variable is gone by the time it finishes.
    for (json value : {large, json(2)}) {
        engine::spawn(game.executor(), [&, value]() -> engine::Task<void> {
            auto written = host.setStoreValue(*handle, "note", value);
            co_await std::move(written);
            ++applied;
        });
    }
    ASSERT_TRUE(engine::pollUntil(game, [&] { return applied == 2; }));
    std::optional<game::StoreEntry> entry;
    run([&]() -> engine::Task<void> {
        auto read = host.getStoreValue(*handle, "note");
        entry = co_await std::move(read);
    });
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->value, 2);
    // The order must hold on disk as well as in memory, so the store is written out and the file
    // parsed afresh.
    stores.save_all();
    std::ifstream file(folder.path() / "save-data.json");
    EXPECT_EQ(json::parse(file)["note"], 2);
}

}  // namespace
}  // namespace host
