#pragma once

namespace host {

// Seconds since the last keyboard events anywhere in the user's session. A value that is
// infinite or not a number means "never" or "unknown" and is ignored by the monitor.
struct key_ages {
    double key_down;
    double key_up;
    double modifier_change;
};

// The platform's view of keyboard activity: timestamps only, never which key.
class key_age_source {
public:
    virtual ~key_age_source() = default;
    virtual key_ages ages() = 0;
};

}  // namespace host
