#include "host/services.hpp"

#include <string>

namespace host {

namespace {

using nlohmann::json;
using runs_on = command_dispatcher::runs_on;

// The store's operations run one at a time in the order they were called: a later write of a
// key never lands before an earlier one.
void register_store(command_dispatcher& dispatcher, store_registry& stores) {
    auto store_of = [&stores](const json& args) -> KeyValueStore& {
        return stores.store(args.at("rid").get<std::uint32_t>());
    };
    dispatcher.add("store", "load", runs_on::in_order, [&stores](const json& args) {
        return json(
            stores.load(args.at("path").get<std::string>(), args.value("options", json::object())));
    });
    dispatcher.add("store", "get", runs_on::in_order, [store_of](const json& args) {
        auto [value, exists] = store_of(args).get(args.at("key").get<std::string>());
        return json::array({std::move(value), exists});
    });
    dispatcher.add("store", "set", runs_on::in_order, [store_of](const json& args) {
        store_of(args).set(args.at("key").get<std::string>(), args.value("value", json()));
        return json();
    });
    dispatcher.add("store", "save", runs_on::in_order, [store_of](const json& args) {
        store_of(args).save();
        return json();
    });
    // Offered by the store but not granted to the game.
    dispatcher.add("store", "keys", runs_on::in_order,
                   [store_of](const json& args) { return json(store_of(args).keys()); });
}

void register_window(command_dispatcher& dispatcher, const std::function<window_ops&()>& window) {
    dispatcher.add("window", "startDragging", runs_on::main_thread, [window](const json&) {
        window().start_dragging();
        return json();
    });
    dispatcher.add("window", "close", runs_on::main_thread, [window](const json&) {
        window().close();
        return json();
    });
    dispatcher.add("window", "setAlwaysOnTop", runs_on::main_thread, [window](const json& args) {
        window().set_always_on_top(args.at("value").get<bool>());
        return json();
    });
    dispatcher.add("window", "isAlwaysOnTop", runs_on::main_thread,
                   [window](const json&) { return json(window().is_always_on_top()); });
}

}  // namespace

void register_services(command_dispatcher& dispatcher, const service_parts& parts) {
    register_store(dispatcher, parts.stores);
    if (parts.register_updater) {
        parts.register_updater(dispatcher);
    }
    // A dialog holds one worker until it is answered; the game thread goes on meanwhile.
    dispatcher.add("dialog", "ask", runs_on::pool,
                   [ask = parts.ask](const json& args) { return json(ask(args)); });
    dispatcher.add("dialog", "message", runs_on::pool, [message = parts.message](const json& args) {
        message(args);
        return json();
    });
    dispatcher.add_final("process", "restart", runs_on::main_thread,
                         [restart = parts.restart](const json&) {
                             restart();
                             return json();
                         });
    register_window(dispatcher, parts.window);
}

std::vector<command_dispatcher::operation_name> granted_operations() {
    return {
        {"window", "startDragging"},
        {"window", "close"},
        {"window", "setAlwaysOnTop"},
        {"window", "isAlwaysOnTop"},
        {"event", "listen"},
        {"event", "unlisten"},
        {"store", "load"},
        {"store", "get"},
        {"store", "set"},
        {"store", "save"},
        {"dialog", "ask"},
        {"dialog", "message"},
        {"updater", "check"},
        {"updater", "download"},
        {"updater", "install"},
        {"updater", "downloadAndInstall"},
        {"process", "restart"},
    };
}

}  // namespace host
