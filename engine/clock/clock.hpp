#pragma once

namespace engine {

// A monotonic time source in milliseconds. The frame clock and the timers read it, so that
// tests and the headless runner can drive the game on virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

}  // namespace engine
