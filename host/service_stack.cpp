/*
 * Wires the host services together: store changes, updater events and activity changes all leave
 * through the one event hub, while requests reach the registered operations through the
 * dispatcher. The callbacks capture this, which stays valid because the stack can be neither
 * copied nor moved.
 */
#include "host/service_stack.hpp"

#include <utility>

#include "host/services.hpp"

namespace host {

// Members are built in the order they are declared, so events exists before the store callback
// that uses it, and commands and events before host.
service_stack::service_stack(parts services)
    : timers(services.timers),
      events(services.game),
      store_files(std::move(services.store_folder), timers,
                  [this, observe = std::move(services.on_store_change)](
                      const std::string& event, const nlohmann::json& change) {
                      if (observe) {
                          observe(change);
                      }
                      events.emit(event, change);
                  }),
      commands(services.game, std::move(services.pool)),
      host(services.game, commands, events, std::move(services.log)) {
    std::function<void(command_dispatcher&)> updater;
    // Left empty when there is no updater, which makes register_services skip that step.
    if (services.register_updater) {
        updater = [this, add = std::move(services.register_updater)](command_dispatcher& into) {
            add(into, [this](const std::string& event, nlohmann::json payload) {
                events.emit(event, std::move(payload));
            });
        };
    }
    register_services(
        commands, {store_files, std::move(services.window), std::move(services.ask),
                   std::move(services.message), std::move(services.restart), std::move(updater)});
}

void service_stack::emit(const std::string& event, const nlohmann::json& payload) {
    events.emit(event, payload);
}

void service_stack::start_activity_monitor(key_age_source& keys) {
    // The provider reads its time from the same timers that run the monitor. It is declared before
    // activity, so it is destroyed after the monitor that refers to it.
    provider = std::make_unique<ActivityProvider>(keys, [this] { return timers.now(); });
    activity = std::make_unique<activity_monitor>(
        *provider, timers, [this](bool active) { events.emit("activity-changed", active); });
    activity->start();
}

}  // namespace host
