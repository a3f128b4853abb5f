#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "host/command_dispatcher.hpp"
#include "host/store_registry.hpp"
#include "host/window_ops.hpp"

namespace host {

// What the service operations act on.
struct service_parts {
    store_registry& stores;
    // The game window; throws while there is none.
    std::function<window_ops&()> window;
    std::function<bool(const nlohmann::json& args)> ask;
    std::function<void(const nlohmann::json& args)> message;
    // Leaves the event loop and starts the application again once the exit handlers ran.
    std::function<void()> restart;
    // Registers the updater's operations in their place in the order, when there is an updater.
    std::function<void(command_dispatcher&)> register_updater;
};

// Registers every service operation, in the order store, updater, dialogs, process control,
// then the window's own operations.
void register_services(command_dispatcher& dispatcher, const service_parts& parts);

// The exact set of operations the game window may call; register_services registers each.
std::vector<command_dispatcher::operation_name> granted_operations();

}  // namespace host
