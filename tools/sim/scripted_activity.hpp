#pragma once

#include <cstdint>

namespace host {
class event_hub;
}

namespace sim {

// The keyboard activity monitor as the script plays it: the script sets the value, which is
// announced at once, and the value is repeated as the real monitor repeats it (every
// twentieth poll, polling every 100 ms while active and every 500 ms while idle), so that a
// late listener learns it the same way.
class ScriptedActivity {
public:
    explicit ScriptedActivity(host::event_hub& events) : hub(events) {}

    // Announces `active` now, whatever it was before.
    void set(bool active, double nowMs);
    // Runs the polls due by `nowMs`.
    void advanceTo(double nowMs);

    static constexpr double ACTIVE_POLL_MS = 100;
    static constexpr double IDLE_POLL_MS = 500;
    static constexpr std::uint32_t REPEAT_EVERY = 20;

private:
    // One poll at `atMs`: sends the value when the script changed it or when it is due again.
    void poll(double atMs, bool announce);

    host::event_hub& hub;
    bool active = false;
    double nextPollMs = 0;
    std::uint32_t polls = 0;
};

}  // namespace sim
