#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/host_pool.hpp"
#include "engine/async/task.hpp"
#include "game/host.hpp"
#include "host/command_dispatcher.hpp"
#include "host/instance_lock.hpp"
#include "host/key_age_source.hpp"
#include "host/pool_scheduler.hpp"
#include "host/service_stack.hpp"
#include "host/window_ops.hpp"

namespace host {

class dialog_runner;

// The native host's life: services registered, the fixed context built on a start-up thread,
// the window created, the activity monitor started, the game started, the event loop run;
// then the exit writes of every store and, when asked for, a restart. Window and loop are
// the caller's, reached through the hooks on the main thread.
class application {
public:
    struct hooks {
        // Creates the game window; the window services act on what it returns.
        std::function<window_ops&()> create_window;
        // Starts the game half against the host services, as the window's page would.
        std::function<void(game::Host& host)> start_game;
        // Runs the event loop, polling the game executor, until the window has closed.
        std::function<void()> run_event_loop;
    };

    struct settings {
        // The command-line arguments after the program name; a restart passes them on.
        std::vector<std::string> arguments{};
        // The application-data folder; the platform's when not given.
        std::optional<std::filesystem::path> data_dir{};
        // The key-age source; the platform's when not given.
        std::function<std::unique_ptr<key_age_source>()> key_source{};
        // Starts the application again; by default the bundle's or the running executable.
        std::function<void(const std::vector<std::string>& arguments)> relaunch{};
        // Registers the updater's operations; `emit` sends a host event to the game. None: the
        // updater operations do not exist and the game's calls to them are refused.
        std::function<void(command_dispatcher& dispatcher, service_stack::emitter emit)>
            register_updater{};
        // Cancels what the updater does and waits for it, once the save is written at the end.
        std::function<void()> stop_updater{};
    };

    static constexpr int FAILURE_STATUS = 101;

    application(engine::Executor game_executor, settings options);
    ~application();
    application(const application&) = delete;
    application& operator=(const application&) = delete;

    // Returns the process exit status: 0 after a normal end or a restart, or when another
    // instance runs on the same data folder (said on standard error, nothing else done); 101
    // when the host cannot start or its event loop fails (with a message on standard error).
    int run(const hooks& window_hooks);

    // Takes in the key events that arrived since the last call (see key_age_source); the event
    // loop calls it between frames. Nothing before the activity monitor has started.
    void take_pending_key_events();

private:
    bool claim_data_folder();
    void register_all_services();
    void request_restart();
    void end();

    // Ownership: the pool's workers run the service calls, the stores' delayed writes, the
    // scheduler's timers and the activity monitor's polls, all of which refer to the members
    // below (key_value_store, pool_scheduler and activity_monitor capture `this`). The
    // destructor stops and joins the pool before any member goes; nothing else keeps them safe.
    settings config;
    std::filesystem::path data_folder;
    // Released last, after every write of the data folder.
    std::optional<instance_lock> data_folder_lock;
    engine::Executor game;
    std::unique_ptr<dialog_runner> dialogs;
    engine::HostPool pool;
    pool_scheduler timers{pool.executor()};
    window_ops* window = nullptr;
    bool restart_requested = false;
    // Outlives the services' activity monitor, which reads it.
    std::unique_ptr<key_age_source> keys;
    std::optional<service_stack> services;
};

}  // namespace host
