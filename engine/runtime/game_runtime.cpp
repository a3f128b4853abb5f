/*
 * Drives the game from the owner's loop: pending work and the tick can change the stage, and
 * rendering compares its revision with the one last drawn to skip a frame that would look the
 * same. Resetting the kept revision forces the next frame through to the renderer.
 */
#include "engine/runtime/game_runtime.hpp"

#include "engine/audio/silent_audio_engine.hpp"
#include "engine/clock/clock.hpp"

namespace engine {

// Members are built in the order the header declares them, so `executor_`, though not listed here,
// already exists when the audio factory receives it.
GameRuntime::GameRuntime(const Clock& clock, RandomSource& random, const AssetTable& content,
                         SurfaceSize surface, const AudioFactory& makeAudio)
    : clock_(clock),
      assets_(content),
      audio_(makeAudio ? makeAudio(assets_, executor_.executor())
                       : std::make_unique<SilentAudioEngine>(assets_, executor_.executor())),
      ticker_(clock),
      timers_(clock),
      renderer_(surface),
      app_{stage_, ticker_, timers_, assets_, *audio_, pointer_, keys_, random} {}

std::size_t GameRuntime::runPending(const std::function<std::size_t()>& otherWork) {
    std::size_t total = 0;
    for (int round = 0; round < MAX_PENDING_ROUNDS; ++round) {
        std::size_t ran = otherWork ? otherWork() : 0;
        // Runs after `otherWork`, so results that it posts here are handled in the same round.
        ran += executor_.poll();
        // Timers set by work that just ran may already be due.
        if (const auto due = timers_.nextDueMs(); due && *due <= clock_.nowMs()) {
            timers_.runDue();
            ++ran;
        }
        if (ran == 0) {
            break;
        }
        total += ran;
    }
    return total;
}

void GameRuntime::tick() {
    ticker_.tick();
    pointer_.refresh();
}

void GameRuntime::drawInto(std::uint8_t* pixels, int stride) {
    if (renderer_.drawInto(pixels, stride)) {
        // Without this, an unchanged stage would make `render` return early and leave the new
        // pixels undrawn.
        drawnRevision_.reset();
    }
}

void GameRuntime::redrawWhole() {
    renderer_.redrawWhole();
    drawnRevision_.reset();
}

bool GameRuntime::render() {
    if (drawnRevision_ == stage_.revision()) {
        return false;
    }
    // Noted even if the renderer then finds nothing to draw, so the same revision is not examined
    // again.
    drawnRevision_ = stage_.revision();
    return renderer_.render(stage_);
}

}  // namespace engine
