#include "tools/sim/event_log.hpp"

#include <cmath>

#include "engine/clock/clock.hpp"

namespace sim {

void EventLog::write(std::string_view event, const nlohmann::json& fields) {
    nlohmann::json line = {{"t", std::llround(clock.nowMs())}, {"event", event}};
    line.update(fields);
    // Flushed per line, so that a reader sees each event as it happens.
    out << line.dump() << std::endl;
}

}  // namespace sim
