#pragma once

#include "engine/clock/clock.hpp"

namespace engine {

// Wall-clock time since the process started, from the system's monotonic clock.
class SteadyClock final : public Clock {
public:
    double nowMs() const override;
};

}  // namespace engine
