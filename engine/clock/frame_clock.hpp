#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Clock;

// The one per-frame tick. Each displayed frame the loop calls `tick`; listeners receive the
// frame delta: the elapsed time in 60 Hz frames, capped at 6 frames (0.1 s), so a stall is
// never caught up.
class FrameClock {
public:
    using Listener = std::function<void(double delta)>;

    static constexpr double MAX_ELAPSED_MS = 100;
    static constexpr double FRAMES_PER_MS = 0.06;

    // Starts counting from the clock's current time.
    explicit FrameClock(const Clock& clock);

    // Returns an id for `remove`.
    int add(Listener listener);
    void remove(int id);

    // Reads the clock and calls every listener with the delta, in the order they were added.
    // A tick whose time is not later than the previous one calls nobody and returns false.
    bool tick();

    static double deltaFor(double elapsedMs);

private:
    struct Entry {
        int id;
        Listener listener;
        bool removed = false;
    };

    const Clock& clock_;
    double lastMs_;
    int nextId_ = 1;
    // Held by pointer, so that a listener may add others while it runs; removals during a
    // tick are marked and swept after it, so that nothing is copied or freed mid-call.
    std::vector<std::unique_ptr<Entry>> listeners_;
    int ticking_ = 0;
};

}  // namespace engine
