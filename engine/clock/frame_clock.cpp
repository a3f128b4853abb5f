/*
 * Turns clock readings into frame deltas for listeners, and puts off freeing removed listeners
 * while a tick is under way.
 */
#include "engine/clock/frame_clock.hpp"

#include <algorithm>

#include "engine/clock/clock.hpp"

namespace engine {

FrameClock::FrameClock(const Clock& clock) : clock_(clock), lastMs_(clock.nowMs()) {}

int FrameClock::add(Listener listener) {
    listeners_.push_back(std::make_unique<Entry>(Entry{nextId_, std::move(listener)}));
    return nextId_++;
}

void FrameClock::remove(int id) {
    for (auto& entry : listeners_) {
        if (entry->id == id) {
            entry->removed = true;
        }
    }
    if (ticking_ == 0) {
        std::erase_if(listeners_, [](const auto& entry) { return entry->removed; });
    }
}

// For 50 ms the delta is 50 × 0.06 = 3; for 500 ms it is 100 × 0.06 = 6.
double FrameClock::deltaFor(double elapsedMs) {
    return std::min(elapsedMs, MAX_ELAPSED_MS) * FRAMES_PER_MS;
}

bool FrameClock::tick() {
    const double now = clock_.nowMs();
    if (now <= lastMs_) {
        return false;
    }
    const double delta = deltaFor(now - lastMs_);
    // Moves past the whole elapsed time, even the part the cap cut off, so the next delta does not
    // include it.
    lastMs_ = now;
    // Listeners added during the tick wait for the next one; removed ones are skipped.
    const std::size_t count = listeners_.size();
    // A count, not a flag: a listener may call `tick` itself, and a sweep by the inner call would
    // shift the indices under the outer loop.
    ++ticking_;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *listeners_[i];
        if (!entry.removed) {
            entry.listener(delta);
        }
    }
    --ticking_;
    if (ticking_ == 0) {
        std::erase_if(listeners_, [](const auto& entry) { return entry->removed; });
    }
    return true;
}

}  // namespace engine
