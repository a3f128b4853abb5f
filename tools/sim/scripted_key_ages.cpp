/*
 * Derives key ages from the typing flag and the time typing last stopped, both read against the
 * host's clock.
 */
#include "tools/sim/scripted_key_ages.hpp"

#include <chrono>
#include <limits>

namespace sim {

void ScriptedKeyAges::setTyping(bool nowTyping) {
    // Only a real stop sets the time; repeated stops leave it alone.
    if (typing && !nowTyping) {
        lastKey = clock.now();
    }
    typing = nowTyping;
}

host::key_ages ScriptedKeyAges::ages() {
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    if (typing) {
        return {0, 0, NEVER};
    }
    if (!lastKey) {
        return {NEVER, NEVER, NEVER};
    }
    const double age = std::chrono::duration<double>(clock.now() - *lastKey).count();
    return {age, age, NEVER};
}

}  // namespace sim
