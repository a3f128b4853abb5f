#pragma once

#include "host/service_host.hpp"

namespace sim {

class EventLog;

// The real host services as the game sees them, with the game's own log lines written to the
// run's log instead of standard error.
class LoggingServiceHost : public host::service_host {
public:
    LoggingServiceHost(engine::Executor gameExecutor, host::command_dispatcher& commands,
                       host::event_hub& hub, EventLog& log)
        : host::service_host(std::move(gameExecutor), commands, hub), events(log) {}

    void log(std::string_view line) override;

private:
    EventLog& events;
};

}  // namespace sim
