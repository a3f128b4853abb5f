#pragma once

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/async/game_executor.hpp"
#include "engine/clock/frame_clock.hpp"
#include "engine/clock/timers.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/scene/key_dispatch.hpp"
#include "engine/scene/pointer_router.hpp"
#include "engine/scene/stage.hpp"
#include "tests/game/scripted_random.hpp"

namespace game::testing {

// The engine services of the game on virtual time, without a window: ticks, timers and
// executor work run only when the test says so.
struct HeadlessApp {
    explicit HeadlessApp(const engine::AssetTable& table) : assets(table) {}

    // Lets pending work (loads, host replies, spawned steps) run, as between frames.
    void settle();
    // One frame `ms` after the previous one, then the work it started.
    void tick(double ms);
    // `ms` of virtual time in frames of `frameMs`.
    void run(double ms, double frameMs = 1000.0 / 60);

    engine::GameExecutor game;
    engine::VirtualClock clock;
    engine::FrameClock ticker{clock};
    engine::Timers timers{clock};
    engine::Stage stage;
    engine::AssetLoader assets;
    engine::PointerRouter pointer{stage};
    engine::KeyDispatch keys;
    ScriptedRandom random;
    engine::App app{stage, ticker, timers, assets, pointer, keys, random};
};

}  // namespace game::testing
