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
    // Takes in the key events that arrived since the last call, for sources that are told of
    // events rather than asked for ages. The window's loop calls it between frames, on the main
    // thread, so that keys typed elsewhere wake no thread of their own; `ages` may run on
    // another thread meanwhile.
    virtual void take_pending_events() {}
};

}  // namespace host
