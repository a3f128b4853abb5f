#pragma once

#include "engine/app.hpp"
#include "engine/audio/recording_audio_engine.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "tests/game/scripted_random.hpp"

namespace engine {
class AssetTable;
}

namespace game {
class SaveDataManager;
}

namespace game::testing {

// The game's runtime on virtual time with scripted draws and recorded sound, without a window:
// ticks, timers and executor work run only when the test says so, in the order the window's
// loop runs them.
struct HeadlessApp {
    explicit HeadlessApp(const engine::AssetTable& table);

    // Lets pending work (loads, host replies, spawned steps, due timers) run, as between frames.
    void settle();
    // One frame `ms` after the previous one, then the work it started.
    void tick(double ms);
    // `ms` of virtual time in frames of `frameMs`.
    void run(double ms, double frameMs = 1000.0 / 60);
    // Loads the save data as start-up does and lets the load run; true when it succeeded.
    bool loadSaveData(SaveDataManager& saveData);

    engine::VirtualClock clock;
    ScriptedRandom random;
    engine::GameRuntime runtime;
    // The runtime's pieces, by the names tests use.
    engine::App& app;
    engine::GameExecutor& game;
    engine::Stage& stage;
    engine::FrameClock& ticker;
    engine::Timers& timers;
    engine::AssetLoader& assets;
    engine::RecordingAudioEngine& audio;
    engine::PointerRouter& pointer;
    engine::KeyDispatch& keys;
};

}  // namespace game::testing
