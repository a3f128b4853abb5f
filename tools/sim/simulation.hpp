#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/assets/asset_table.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "engine/random/random_source.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "game/startup.hpp"
#include "host/service_stack.hpp"
#include "host/virtual_scheduler.hpp"
#include "tools/sim/event_log.hpp"
#include "tools/sim/scripted_key_ages.hpp"
#include "tools/sim/scripted_window.hpp"

namespace sim {

// The real game half — start-up, title, controller, packed content — on the game's runtime,
// and the real host services with the store on disk and the real keyboard activity monitor, on
// the offscreen surface and virtual time, driven step by step. The window, the dialogs, process
// control and the keyboard's key times are scripted and logged. Everything runs on one thread,
// the host's work included, so a run replays exactly. Frames fall on a 60 Hz grid of virtual
// time; between them the host's results, events and due timers run, as in the window's loop.
// By default nothing is drawn unless a picture is asked for.
class Simulation {
public:
    struct Options {
        std::optional<std::uint64_t> seed;
        // Stands for the per-user application-data folder.
        std::filesystem::path dataDir;
        // Every this many frames the picture is drawn after the tick, as the window draws it
        // after every frame (1); 0 draws only for a shot.
        int drawEvery = 0;
        // Logs the runner's resident size at every whole virtual hour, as "memory" events.
        bool sampleMemory = false;
    };

    Simulation(const Options& options, std::ostream& out);
    ~Simulation();

    // Lets `ms` of virtual time pass, with a frame at every 60 Hz step.
    void wait(double ms);
    // One frame `delta` 60 Hz frames after the previous one.
    void tick(double delta);
    // The keyboard starts typing (true) or stops (false), as the monitor's key times show it.
    void activity(bool active);
    void press(double x, double y, unsigned buttons);
    void move(double x, double y);
    void key(std::string_view name);
    // Writes the current frame as PNG; false when the file cannot be written.
    bool shot(const std::string& path);
    // Logs the state of play.
    void snapshot();
    // The window is closed: the store writes its files, as on the way out of the application.
    void close();

    // The game's picture; presses and moves fall inside it.
    engine::SurfaceSize screen() {
        return {runtime.renderer().width(), runtime.renderer().height()};
    }
    // The picture last drawn.
    const engine::Renderer& picture() { return runtime.renderer(); }

    // True once the game closed the window or restarted, or `close` ran.
    bool ended() const { return hasEnded || window.closed(); }

    static constexpr double FRAME_MS = 1000.0 / 60;

private:
    // Runs host results, event deliveries, due timers, store writes and activity polls until
    // none is left at the current time. The host's work runs here and nowhere else, so nothing
    // it holds a reference to can be used after the run has stopped being driven.
    void runPending();
    void frameAt(double ms);
    void observe(game::GameController& controller);
    host::service_stack::parts serviceParts(const Options& options);
    // Logs a "memory" event for each whole virtual hour reached since the last one.
    void sampleMemoryHours();

    engine::VirtualClock clock;
    EventLog events;
    engine::RandomSource random;
    engine::AssetTable content;
    engine::GameRuntime runtime;
    // The host's delayed work, kept at the game's time by runPending.
    host::virtual_scheduler hostTimers;
    ScriptedWindow window{events};
    ScriptedKeyAges keyboard{hostTimers};
    host::service_stack services;
    game::Startup startup;
    // Frames fall at gridOriginMs + n × FRAME_MS; `tick` starts a new grid.
    double gridOriginMs = 0;
    std::int64_t nextFrame = 1;
    bool hasEnded = false;
    const int drawEvery;
    int framesSinceDrawing = 0;
    const bool sampleMemory;
    int nextMemoryHour = 1;
};

}  // namespace sim
