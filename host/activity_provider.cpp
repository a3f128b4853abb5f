/*
 * Decides whether the user is active from the ages of the latest key events, with a hold time that
 * bridges short pauses. Each call may update the stored time of last activity, so the answer
 * depends on earlier calls.
 */
#include "host/activity_provider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

ActivityProvider::ActivityProvider(key_age_source& source,
                                   std::function<clock::time_point()> clock_now)
    : keys(source), now(std::move(clock_now)) {}

bool ActivityProvider::is_active() {
    const key_ages ages = keys.ages();
    const clock::time_point current = now();
    // Readings that are not finite are skipped; if none is usable this stays infinite and counts
    // as no recent key.
    double youngest = std::numeric_limits<double>::infinity();
    for (const double age : {ages.key_down, ages.key_up, ages.modifier_change}) {
        if (std::isfinite(age)) {
            youngest = std::min(youngest, age);
        }
    }
    if (youngest < RECENT_KEY_SECONDS) {
        // The hold runs from this call, not from the key event itself.
        last_activity = current;
        return true;
    }
    if (last_activity) {
        const double held =
            std::max(0.0, std::chrono::duration<double>(current - *last_activity).count());
        return held < HOLD_SECONDS;
    }
    return false;
}

}  // namespace host
