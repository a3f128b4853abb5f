#include "engine/clock/frame_clock.hpp"

#include <algorithm>

#include "engine/clock/clock.hpp"

namespace engine {

FrameClock::FrameClock(const Clock& clock) : clock_(clock), lastMs_(clock.nowMs()) {}

int FrameClock::add(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void FrameClock::remove(int id) {
    std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
}

double FrameClock::deltaFor(double elapsedMs) {
    return std::min(elapsedMs, MAX_ELAPSED_MS) * FRAMES_PER_MS;
}

bool FrameClock::tick() {
    const double now = clock_.nowMs();
    if (now <= lastMs_) {
        return false;
    }
    const double delta = deltaFor(now - lastMs_);
    lastMs_ = now;
    // A listener may add or remove listeners; iterate over a snapshot of the ids.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const Entry& entry : listeners_) {
        ids.push_back(entry.id);
    }
    for (int id : ids) {
        const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found != listeners_.end()) {
            Listener listener = found->listener;
            listener(delta);
        }
    }
    return true;
}

}  // namespace engine
