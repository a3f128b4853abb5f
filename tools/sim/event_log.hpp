#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

namespace engine {
class Clock;
}

namespace sim {

// What happened in a run, one JSON object per line, each stamped with the virtual time in
// whole milliseconds ("t") and its kind ("event").
class EventLog {
public:
    EventLog(std::ostream& stream, const engine::Clock& time) : out(stream), clock(time) {}

    void write(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());

private:
    std::ostream& out;
    const engine::Clock& clock;
};

}  // namespace sim
