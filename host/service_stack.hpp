#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/host.hpp"
#include "host/activity_monitor.hpp"
#include "host/activity_provider.hpp"
#include "host/command_dispatcher.hpp"
#include "host/event_hub.hpp"
#include "host/key_age_source.hpp"
#include "host/scheduler.hpp"
#include "host/service_host.hpp"
#include "host/store_registry.hpp"
#include "host/window_ops.hpp"

namespace host {

// The host services as the game meets them, composed in one place for the window and the
// headless runner: the event hub, every service operation registered in its order, the stores
// of one data folder, the game's view of all that, and the keyboard activity monitor. What
// differs between the two (threads, time, window, dialogs, process control, logging) is handed
// in.
class service_stack {
public:
    using emitter = std::function<void(const std::string& event, nlohmann::json payload)>;

    struct parts {
        // Where the game's results and events are delivered; main-thread operations run there.
        engine::Executor game;
        // Where the other operations run.
        engine::Executor pool;
        // The stores' delayed writes and the activity monitor's polls; its time is the
        // monitor's time.
        scheduler& timers;
        // The folder of the store files.
        std::filesystem::path store_folder;
        // The game window; throws while there is none.
        std::function<window_ops&()> window;
        std::function<bool(const nlohmann::json& args)> ask;
        std::function<void(const nlohmann::json& args)> message;
        // Leaves the event loop and starts the application again once the exit handlers ran.
        std::function<void()> restart;
        // Registers the updater's operations, which send their events through `emit`. None:
        // the updater operations do not exist and the game's calls to them are refused.
        std::function<void(command_dispatcher& dispatcher, emitter emit)> register_updater{};
        // Sees every store change before it goes out as an event.
        std::function<void(const nlohmann::json& change)> on_store_change{};
        // The game's own log lines; the host's log when not given.
        std::function<void(std::string_view line)> log{};
    };

    explicit service_stack(parts services);
    service_stack(const service_stack&) = delete;
    service_stack& operator=(const service_stack&) = delete;

    // What the game calls: requests through the grants, listeners through the event hub.
    game::Host& game_host() { return host; }
    command_dispatcher& dispatcher() { return commands; }
    store_registry& stores() { return store_files; }
    void emit(const std::string& event, const nlohmann::json& payload);

    // Starts announcing "activity-changed" from `keys`, which must outlive the stack; its
    // first poll runs at once on the timers.
    void start_activity_monitor(key_age_source& keys);
    // The started monitor; null before.
    activity_monitor* monitor() { return activity.get(); }

private:
    scheduler& timers;
    event_hub events;
    store_registry store_files;
    command_dispatcher commands;
    service_host host;
    std::unique_ptr<ActivityProvider> provider;
    std::unique_ptr<activity_monitor> activity;
};

}  // namespace host
