#pragma once

#include <optional>

#include "host/key_age_source.hpp"
#include "host/scheduler.hpp"

namespace sim {

// The keyboard as a script plays it, in timestamps only, on the host's virtual time. While
// typing, a key is being pressed at every moment; when the typing stops, that moment is the
// last key press and none follows.
class ScriptedKeyAges : public host::key_age_source {
public:
    explicit ScriptedKeyAges(const host::scheduler& time) : clock(time) {}

    void setTyping(bool typing);
    host::key_ages ages() override;

private:
    const host::scheduler& clock;
    bool typing = false;
    std::optional<host::scheduler::clock::time_point> lastKey;
};

}  // namespace sim
