#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/host_operations.hpp"

namespace game {

using ListenerId = std::uint32_t;
using StoreHandle = std::uint32_t;
using UpdateHandle = std::uint32_t;

// An event as the host delivers it; `payload` holds the event's value.
struct HostEvent {
    std::string event;
    nlohmann::json payload;
};

using EventHandler = std::function<void(const HostEvent&)>;

// A stored value and whether the key exists (a key present only through the defaults does).
struct StoreEntry {
    nlohmann::json value;
    bool exists = false;
};

struct StoreOptions {
    // true: write 100 ms after the last change; false: never on its own; a number: that delay.
    nlohmann::json autoSave = true;
    nlohmann::json defaults = nlohmann::json::object();
};

struct DialogRequest {
    std::string message;
    std::string title;
    // "warning" or "error" (any case) pick that style; anything else is informational.
    std::string kind;
    std::string okLabel;
    std::string cancelLabel;
};

// A newer version the update server offers, kept by the host behind `rid`.
struct UpdateOffer {
    UpdateHandle rid = 0;
    std::string version;  // without a leading "v"
    std::string currentVersion;
};

// Everything the game may ask of the native host. Each typed request is sent when it is made,
// whether or not the caller awaits it, and completes later on the game executor; a refused or
// failed request completes with a HostError. An implementation provides the three transport
// operations: the real host routes them through its grants, a fake host answers them in tests.
class Host {
public:
    virtual ~Host() = default;

    engine::Task<void> startDragging();
    engine::Task<void> close();
    engine::Task<void> setAlwaysOnTop(bool onTop);
    engine::Task<bool> isAlwaysOnTop();

    engine::Task<ListenerId> listen(std::string event, EventHandler handler);
    engine::Task<void> unlisten(std::string event, ListenerId id);

    engine::Task<StoreHandle> loadStore(std::string path, StoreOptions options);
    engine::Task<StoreEntry> getStoreValue(StoreHandle store, std::string key);
    engine::Task<void> setStoreValue(StoreHandle store, std::string key, nlohmann::json value);

    // True when the user chose the confirm button.
    engine::Task<bool> ask(DialogRequest request);
    engine::Task<void> message(std::string text, std::string title, std::string kind,
                               std::optional<std::string> buttonLabel = std::nullopt);

    // The update the server offers, or nothing when there is no newer version.
    engine::Task<std::optional<UpdateOffer>> checkForUpdate();
    // Downloads the offered update, checks its signature and installs it over the running
    // application; the caller then restarts. Progress is not followed.
    engine::Task<void> downloadAndInstall(UpdateHandle update);

    // Ends the process and starts the application again; it does not come back.
    engine::Task<void> restart();

    // Any service operation by name, with its arguments as a JSON object.
    engine::Task<nlohmann::json> request(std::string service, std::string operation,
                                         nlohmann::json args = nlohmann::json::object());
    engine::Task<nlohmann::json> request(const HostOperation& operation,
                                         nlohmann::json args = nlohmann::json::object());

    // The game executor: where results and events are delivered.
    virtual engine::Executor executor() const = 0;
    // The game's own log lines (start-up failures, repaired save data).
    virtual void log(std::string_view line) = 0;

protected:
    virtual engine::Task<nlohmann::json> invoke(std::string service, std::string operation,
                                                nlohmann::json args) = 0;
    virtual engine::Task<ListenerId> subscribe(std::string event, EventHandler handler) = 0;
    virtual engine::Task<void> unsubscribe(std::string event, ListenerId id) = 0;
};

}  // namespace game
