/*
 * Binds the operation names the game may use to the code that carries them out, and lists the ones
 * it is granted. Each handler takes a JSON object of arguments and answers with JSON, null where
 * there is nothing to report. Store operations run in order, dialogs on the pool, and window and
 * restart operations on the main thread.
 */
#include "host/services.hpp"

#include <string>

namespace host {

namespace {

using nlohmann::json;
using runs_on = command_dispatcher::runs_on;

// The store's operations run one at a time in the order they were called: a later write of a
// key never lands before an earlier one.
void register_store(command_dispatcher& dispatcher, store_registry& stores) {
    // The written return type matters: a deduced one would drop the reference and try to copy the
    // store. The handlers copy this lambda, but it refers to the registry, which must outlive
    // them. A missing "rid" throws from at.
    auto store_of = [&stores](const json& args) -> KeyValueStore& {
        return stores.store(args.at("rid").get<std::uint32_t>());
    };
    dispatcher.add(game::ops::STORE_LOAD, runs_on::in_order, [&stores](const json& args) {
        return json(
            stores.load(args.at("path").get<std::string>(), args.value("options", json::object())));
    });
    dispatcher.add(game::ops::STORE_GET, runs_on::in_order, [store_of](const json& args) {
        // Answers with a pair: a key that holds 5 gives [5, true]. The flag tells an absent key
        // from one that holds null.
        auto [value, exists] = store_of(args).get(args.at("key").get<std::string>());
        return json::array({std::move(value), exists});
    });
    dispatcher.add(game::ops::STORE_SET, runs_on::in_order, [store_of](const json& args) {
        // A call without "value" stores null under the key instead of failing, whereas a missing
        // "key" throws.
        store_of(args).set(args.at("key").get<std::string>(), args.value("value", json()));
        return json();
    });
    dispatcher.add(game::ops::STORE_SAVE, runs_on::in_order, [store_of](const json& args) {
        store_of(args).save();
        return json();
    });
    // Offered by the store but not granted to the game.
    dispatcher.add(game::ops::STORE_KEYS, runs_on::in_order,
                   [store_of](const json& args) { return json(store_of(args).keys()); });
}

// Each handler keeps a copy of the function and asks it for the window on every call, so
// operations can be registered before a window exists; a call made while there is none throws.
void register_window(command_dispatcher& dispatcher, const std::function<window_ops&()>& window) {
    dispatcher.add(game::ops::WINDOW_START_DRAGGING, runs_on::main_thread, [window](const json&) {
        window().start_dragging();
        return json();
    });
    dispatcher.add(game::ops::WINDOW_CLOSE, runs_on::main_thread, [window](const json&) {
        window().close();
        return json();
    });
    dispatcher.add(game::ops::WINDOW_SET_ALWAYS_ON_TOP, runs_on::main_thread,
                   [window](const json& args) {
                       window().set_always_on_top(args.at("value").get<bool>());
                       return json();
                   });
    dispatcher.add(game::ops::WINDOW_IS_ALWAYS_ON_TOP, runs_on::main_thread,
                   [window](const json&) { return json(window().is_always_on_top()); });
}

}  // namespace

// The callables in parts are copied into the handlers, so parts itself need only last for this
// call. The store registry is kept by reference and must live as long as the handlers do.
void register_services(command_dispatcher& dispatcher, const service_parts& parts) {
    register_store(dispatcher, parts.stores);
    if (parts.register_updater) {
        parts.register_updater(dispatcher);
    }
    // A dialog holds one worker until it is answered; the game thread goes on meanwhile.
    dispatcher.add(game::ops::DIALOG_ASK, runs_on::pool,
                   [ask = parts.ask](const json& args) { return json(ask(args)); });
    dispatcher.add(game::ops::DIALOG_MESSAGE, runs_on::pool,
                   [message = parts.message](const json& args) {
                       message(args);
                       return json();
                   });
    dispatcher.add_final(game::ops::PROCESS_RESTART, runs_on::main_thread,
                         [restart = parts.restart](const json&) {
                             restart();
                             return json();
                         });
    register_window(dispatcher, parts.window);
}

// A new operation has to be added here as well as registered before the game can use it.
// EVENT_LISTEN and EVENT_UNLISTEN have no handler in register_services: service_host checks their
// grants and goes to the event hub itself. The updater names are listed whether or not an updater
// was given.
std::vector<command_dispatcher::operation_name> granted_operations() {
    std::vector<command_dispatcher::operation_name> names;
    for (const game::HostOperation& operation : {
             game::ops::WINDOW_START_DRAGGING,
             game::ops::WINDOW_CLOSE,
             game::ops::WINDOW_SET_ALWAYS_ON_TOP,
             game::ops::WINDOW_IS_ALWAYS_ON_TOP,
             game::ops::EVENT_LISTEN,
             game::ops::EVENT_UNLISTEN,
             game::ops::STORE_LOAD,
             game::ops::STORE_GET,
             game::ops::STORE_SET,
             game::ops::STORE_SAVE,
             game::ops::DIALOG_ASK,
             game::ops::DIALOG_MESSAGE,
             game::ops::UPDATER_CHECK,
             game::ops::UPDATER_DOWNLOAD,
             game::ops::UPDATER_INSTALL,
             game::ops::UPDATER_DOWNLOAD_AND_INSTALL,
             game::ops::PROCESS_RESTART,
         }) {
        names.emplace_back(operation.service, operation.name);
    }
    return names;
}

}  // namespace host
