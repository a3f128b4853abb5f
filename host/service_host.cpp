/*
 * Passes the game's requests to the dispatcher and its listeners to the event hub. Both are held
 * by reference and must outlive this object. Listening does not go through the dispatcher's call,
 * so subscribe and unsubscribe ask it for the grant themselves before they touch the hub.
 */
#include "host/service_host.hpp"

#include <string>

#include "game/host_error.hpp"
#include "host/logger.hpp"

namespace host {

service_host::service_host(engine::Executor game_executor, command_dispatcher& commands,
                           event_hub& event_service,
                           std::function<void(std::string_view line)> write_line)
    : game(std::move(game_executor)),
      dispatcher(commands),
      events(event_service),
      log_line(std::move(write_line)) {}

void service_host::log(std::string_view line) {
    if (log_line) {
        log_line(line);
        return;
    }
    logger::info(std::string("game: ").append(line));
}

// Throws rather than returning a flag: called inside a coroutine, the refusal reaches whoever
// awaits the task, and the hub stays unchanged.
void service_host::require_grant(const game::HostOperation& operation) const {
    if (!dispatcher.is_granted(operation)) {
        throw game::HostError(operation.fullName() + " not allowed");
    }
}

engine::Task<nlohmann::json> service_host::invoke(std::string service, std::string operation,
                                                  nlohmann::json args) {
    // The arguments are moved into the call, so they are empty or unspecified here afterwards.
    auto reply = dispatcher.call(std::move(service), std::move(operation), std::move(args));
    co_return co_await std::move(reply);
}

engine::Task<game::ListenerId> service_host::subscribe(std::string event,
                                                       game::EventHandler handler) {
    require_grant(game::ops::EVENT_LISTEN);
    co_return events.listen(std::move(event), std::move(handler));
}

engine::Task<void> service_host::unsubscribe(std::string event, game::ListenerId id) {
    require_grant(game::ops::EVENT_UNLISTEN);
    events.unlisten(event, id);
    co_return;
}

}  // namespace host
