#include "tests/game/headless_app.hpp"

#include <cmath>

namespace game::testing {

void HeadlessApp::settle() {
    // Work may queue more work (a load resuming a task that then awaits a host reply).
    while (game.poll() > 0) {
        timers.runDue();
    }
    timers.runDue();
}

void HeadlessApp::tick(double ms) {
    clock.advance(ms);
    timers.runDue();
    ticker.tick();
    settle();
}

void HeadlessApp::run(double ms, double frameMs) {
    const auto frames = static_cast<long>(std::llround(ms / frameMs));
    for (long i = 0; i < frames; ++i) {
        tick(frameMs);
    }
}

}  // namespace game::testing
