/*
 * Drives a game runtime on a virtual clock by hand. `tick` moves the clock, drains due work, runs
 * one frame and drains again; `run` repeats that, while `loadSaveData` needs `settle` to carry its
 * coroutine to the end.
 */
#include "tests/game/headless_app.hpp"

#include <cmath>
#include <memory>

#include "game/save_data_manager.hpp"
#include "game/screen_size.hpp"
#include "tests/game/task_outcome.hpp"

namespace game::testing {

HeadlessApp::HeadlessApp(const engine::AssetTable& table)
    : runtime(clock, random, table, SCREEN_SIZE,
              [](const engine::AssetLoader& loader, const engine::Executor& executor) {
                  // `audio` is downcast to this type unchecked, so the factory must keep returning
                  // it.
                  return std::make_unique<engine::RecordingAudioEngine>(loader, executor);
              }),
      app(runtime.app()),
      game(runtime.executor()),
      stage(app.stage),
      ticker(app.ticker),
      timers(app.timers),
      assets(app.assets),
      audio(static_cast<engine::RecordingAudioEngine&>(app.audio)),
      pointer(runtime.pointer()),
      keys(runtime.keys()) {}

void HeadlessApp::settle() {
    runtime.runPending();
}

bool HeadlessApp::loadSaveData(SaveDataManager& saveData) {
    const auto loaded = TaskOutcome::launch(
        game.executor(),
        [](SaveDataManager& data) -> engine::Task<void> { co_await data.init(); }(saveData));
    settle();
    // A load still waiting after `settle` counts as failed.
    return loaded->done && !loaded->failed();
}

void HeadlessApp::tick(double ms) {
    clock.advance(ms);
    runtime.runPending();
    runtime.tick();
    runtime.runPending();
}

void HeadlessApp::run(double ms, double frameMs) {
    // Rounded, not truncated: 20 ms at the default frame is 1.2, so one frame.
    const auto frames = static_cast<long>(std::llround(ms / frameMs));
    for (long i = 0; i < frames; ++i) {
        tick(frameMs);
    }
}

}  // namespace game::testing
