#include "host/application.hpp"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "host/app_context.hpp"
#include "host/app_paths.hpp"
#include "host/dialog_runner.hpp"
#include "host/logger.hpp"
#include "host/make_key_age_source.hpp"
#include "host/restart.hpp"
#include "host/startup_thread.hpp"

namespace host {

namespace {

int fail(const char* message, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", message, detail);
    return application::FAILURE_STATUS;
}

// Starts the executable as it was when the process began: an update moves the running bundle
// aside, and the process's own link then names that old copy.
std::function<void(const std::vector<std::string>&)> relaunch_this_program() {
    std::filesystem::path started;
    try {
        started = running_executable();
    } catch (const std::exception&) {
        // Looked up again at the restart, which reports a failure.
    }
    return [started](const std::vector<std::string>& arguments) {
        start_program(restart_target(started.empty() ? running_executable() : started), arguments);
    };
}

// This program, which shows a dialog box itself where the desktop has no dialog program.
std::filesystem::path own_executable() {
    try {
        return running_executable();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

application::application(engine::Executor game_executor, settings options)
    : config(std::move(options)),
      game(std::move(game_executor)),
      dialogs(std::make_unique<dialog_runner>(own_executable())) {
    if (!config.key_source) {
        config.key_source = make_key_age_source;
    }
    if (!config.relaunch) {
        config.relaunch = relaunch_this_program();
    }
}

application::~application() {
    // An open dialog ends with the game; the worker that waits for it is then free to stop.
    dialogs->close_all();
    // The workers go first: the monitor and pending writes refer to the members below.
    pool.stop();
}

int application::run(const hooks& window_hooks) {
    try {
        if (!claim_data_folder()) {
            return 0;
        }
        register_all_services();
    } catch (const std::exception& error) {
        return fail("error while running the application", error.what());
    }
    app_context context;
    try {
        startup_thread::run([&context] { context = build_app_context(); });
    } catch (const startup_thread::creation_failed& error) {
        return fail("unable to create thread with 8MiB stack", error.what());
    } catch (const std::exception& error) {
        return fail("the generated application context failed during creation", error.what());
    }
    services->dispatcher().grant(context.grants);
    try {
        window = &window_hooks.create_window();
        // The setup step: the monitor starts once the window exists, usually before the game
        // listens; its periodic repetition reaches a late listener.
        keys = config.key_source();
        services->start_activity_monitor(*keys);
        window_hooks.start_game(services->game_host());
        window_hooks.run_event_loop();
    } catch (const std::exception& error) {
        // What the game changed is still worth keeping, the pending delayed write included.
        services->stores().save_all();
        if (config.stop_updater) {
            config.stop_updater();
        }
        return fail("error while running the application", error.what());
    }
    end();
    return 0;
}

bool application::claim_data_folder() {
    data_folder = config.data_dir ? *config.data_dir : app_data_dir();
    try {
        data_folder_lock.emplace(data_folder);
    } catch (const std::system_error& error) {
        // Running unlocked could put a second instance beside this one.
        throw std::runtime_error("cannot make sure Korvan runs only once on this data folder: " +
                                 std::string(error.what()));
    }
    if (!data_folder_lock->held()) {
        logger::info("Korvan is already running (" + data_folder.string() + " is in use)");
        return false;
    }
    return true;
}

void application::register_all_services() {
    services.emplace(service_stack::parts{
        .game = game,
        .pool = pool.executor(),
        .timers = timers,
        .store_folder = data_folder,
        .window = [this]() -> window_ops& {
            if (window == nullptr) {
                throw std::runtime_error("the window is not open");
            }
            return *window;
        },
        .ask = [this](const nlohmann::json& args) { return dialogs->ask(args); },
        .message = [this](const nlohmann::json& args) { dialogs->message(args); },
        .restart = [this] { request_restart(); },
        .register_updater = config.register_updater});
}

void application::take_pending_key_events() {
    if (keys) {
        keys->take_pending_events();
    }
}

void application::request_restart() {
    // Leaves the event loop as a normal end does, so that the exit handlers run first.
    restart_requested = true;
    if (window != nullptr) {
        window->close();
    }
}

void application::end() {
    services->stores().save_all();
    if (config.stop_updater) {
        config.stop_updater();
    }
    if (restart_requested) {
        data_folder_lock.reset();  // the new instance takes the data folder over
        try {
            config.relaunch(config.arguments);
        } catch (const std::exception& error) {
            logger::error(std::string("failed to restart app: ") + error.what());
        }
    }
}

}  // namespace host
