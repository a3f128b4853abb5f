/*
 * Translates between typed host calls and JSON messages. A typed call packs its arguments into an
 * object and hands it to request, which starts the invocation on the host's executor; a small
 * coroutine then turns the reply into the promised type or drops it. Listening and unlistening go
 * through subscribe and unsubscribe instead. A reply of the wrong shape becomes a HostError where
 * a value is expected, while an error from the request itself passes through unchanged.
 */
#include "game/host.hpp"

#include <utility>

#include "engine/async/start.hpp"
#include "game/host_error.hpp"

namespace game {

namespace {

using nlohmann::json;

// Still waits for the reply, so a failed request reaches the caller; only the value is dropped.
engine::Task<void> discardResult(engine::Task<json> reply) {
    co_await std::move(reply);
}

template <class T>
engine::Task<T> replyAs(engine::Task<json> reply) {
    // Waited for outside the try block, so that only the conversion is reported as an unexpected
    // reply. Text where a bool is wanted, for example, ends as a HostError.
    const json value = co_await std::move(reply);
    try {
        co_return value.get<T>();
    } catch (const json::exception& error) {
        throw HostError(std::string("unexpected reply from the host: ") + error.what());
    }
}

engine::Task<std::optional<UpdateOffer>> replyAsOffer(engine::Task<json> reply) {
    const json value = co_await std::move(reply);
    // Null is the regular answer for no update and must be handled first, because at() would throw
    // on it. A missing or wrongly typed field in any other reply becomes a HostError.
    if (value.is_null()) {
        co_return std::nullopt;
    }
    try {
        co_return UpdateOffer{value.at("rid").get<UpdateHandle>(),
                              value.at("version").get<std::string>(),
                              value.at("currentVersion").get<std::string>()};
    } catch (const json::exception& error) {
        throw HostError(std::string("unexpected reply from the host: ") + error.what());
    }
}

engine::Task<StoreEntry> replyAsEntry(engine::Task<json> reply) {
    json value = co_await std::move(reply);
    // The size is checked before the second item is read. The first may be any JSON value, null
    // included, so [null, false] is accepted.
    if (!value.is_array() || value.size() != 2 || !value[1].is_boolean()) {
        throw HostError("unexpected reply from the host: " + value.dump());
    }
    co_return StoreEntry{std::move(value[0]), value[1].get<bool>()};
}

}  // namespace

engine::Task<json> Host::request(std::string service, std::string operation, json args) {
    // The arguments are moved on, so the invocation does not depend on the caller's strings
    // staying alive.
    return engine::start(executor(),
                         invoke(std::move(service), std::move(operation), std::move(args)));
}

engine::Task<json> Host::request(const HostOperation& operation, json args) {
    return request(std::string(operation.service), std::string(operation.name), std::move(args));
}

engine::Task<void> Host::startDragging() {
    return discardResult(request(ops::WINDOW_START_DRAGGING));
}

engine::Task<void> Host::close() {
    return discardResult(request(ops::WINDOW_CLOSE));
}

engine::Task<void> Host::setAlwaysOnTop(bool onTop) {
    // The library turns a list of pairs that start with a string into an object, here {"value":
    // true} or {"value": false}.
    return discardResult(request(ops::WINDOW_SET_ALWAYS_ON_TOP, {{"value", onTop}}));
}

engine::Task<bool> Host::isAlwaysOnTop() {
    return replyAs<bool>(request(ops::WINDOW_IS_ALWAYS_ON_TOP));
}

engine::Task<ListenerId> Host::listen(std::string event, EventHandler handler) {
    return engine::start(executor(), subscribe(std::move(event), std::move(handler)));
}

engine::Task<void> Host::unlisten(std::string event, ListenerId id) {
    return engine::start(executor(), unsubscribe(std::move(event), id));
}

engine::Task<StoreHandle> Host::loadStore(std::string path, StoreOptions options) {
    // The same rule applies at both levels, giving an object with a path and a nested options
    // object.
    json args = {
        {"path", std::move(path)},
        {"options",
         {{"autoSave", std::move(options.autoSave)}, {"defaults", std::move(options.defaults)}}}};
    return replyAs<StoreHandle>(request(ops::STORE_LOAD, std::move(args)));
}

engine::Task<StoreEntry> Host::getStoreValue(StoreHandle store, std::string key) {
    return replyAsEntry(request(ops::STORE_GET, {{"rid", store}, {"key", std::move(key)}}));
}

engine::Task<void> Host::setStoreValue(StoreHandle store, std::string key, json value) {
    json args = {{"rid", store}, {"key", std::move(key)}, {"value", std::move(value)}};
    return discardResult(request(ops::STORE_SET, std::move(args)));
}

engine::Task<bool> Host::ask(DialogRequest dialog) {
    json args = {{"message", std::move(dialog.message)},
                 {"title", std::move(dialog.title)},
                 {"kind", std::move(dialog.kind)},
                 {"okLabel", std::move(dialog.okLabel)},
                 {"cancelLabel", std::move(dialog.cancelLabel)}};
    return replyAs<bool>(request(ops::DIALOG_ASK, std::move(args)));
}

engine::Task<void> Host::message(std::string text, std::string title, std::string kind,
                                 std::optional<std::string> buttonLabel) {
    json args = {
        {"message", std::move(text)}, {"title", std::move(title)}, {"kind", std::move(kind)}};
    // Without a label the key is left out altogether, not sent as null.
    if (buttonLabel) {
        args["okLabel"] = std::move(*buttonLabel);
    }
    return discardResult(request(ops::DIALOG_MESSAGE, std::move(args)));
}

engine::Task<std::optional<UpdateOffer>> Host::checkForUpdate() {
    return replyAsOffer(request(ops::UPDATER_CHECK));
}

engine::Task<void> Host::downloadAndInstall(UpdateHandle update) {
    return discardResult(request(ops::UPDATER_DOWNLOAD_AND_INSTALL, {{"rid", update}}));
}

engine::Task<void> Host::restart() {
    return discardResult(request(ops::PROCESS_RESTART));
}

}  // namespace game
