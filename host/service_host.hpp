#pragma once

#include <functional>
#include <string_view>

#include "game/host.hpp"
#include "host/command_dispatcher.hpp"
#include "host/event_hub.hpp"

namespace host {

// The real host as the game sees it: requests go through the dispatcher and its grants,
// listeners through the event hub, and the game's log lines to `log_line`, or to the host's log
// when it is not given.
class service_host : public game::Host {
public:
    service_host(engine::Executor game_executor, command_dispatcher& dispatcher, event_hub& events,
                 std::function<void(std::string_view line)> log_line = {});

    engine::Executor executor() const override { return game; }
    void log(std::string_view line) override;

protected:
    engine::Task<nlohmann::json> invoke(std::string service, std::string operation,
                                        nlohmann::json args) override;
    engine::Task<game::ListenerId> subscribe(std::string event,
                                             game::EventHandler handler) override;
    engine::Task<void> unsubscribe(std::string event, game::ListenerId id) override;

private:
    void require_grant(const game::HostOperation& operation) const;

    engine::Executor game;
    command_dispatcher& dispatcher;
    event_hub& events;
    std::function<void(std::string_view line)> log_line;
};

}  // namespace host
