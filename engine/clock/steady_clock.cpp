/*
 * Counts milliseconds, fractions included, from the first call, which fixes the shared zero point.
 */
#include "engine/clock/steady_clock.hpp"

#include <chrono>

namespace engine {

double SteadyClock::nowMs() const {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace engine
