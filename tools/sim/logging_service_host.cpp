/*
 * Turns the game's log lines into "log" events among the run's others.
 */
#include "tools/sim/logging_service_host.hpp"

#include "tools/sim/event_log.hpp"

namespace sim {

void LoggingServiceHost::log(std::string_view line) {
    events.write("log", {{"line", line}});
}

}  // namespace sim
