#pragma once

#include "engine/clock/clock.hpp"

namespace engine {

// Time that moves only when told to: tests and the headless runner.
class VirtualClock final : public Clock {
public:
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

private:
    double now_ = 0;
};

}  // namespace engine
