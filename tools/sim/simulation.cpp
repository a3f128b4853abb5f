#include "tools/sim/simulation.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/assets/embedded_assets.hpp"
#include "engine/audio/recording_audio_engine.hpp"
#include "engine/scene/pointer_event.hpp"
#include "game/game_controller.hpp"
#include "game/save_data_manager.hpp"
#include "game/screen_size.hpp"
#include "host/app_paths.hpp"
#include "host/freed_memory.hpp"
#include "host/services.hpp"
#include "tools/sim/resident_size.hpp"

namespace sim {

namespace {

// Slack for frame times summed in floating point.
constexpr double TIME_EPSILON_MS = 1e-6;

// The open mini-game: its state, score, level and falling piece; null while it is closed.
nlohmann::json tetrisFields(const game::TetrisScene& tetris) {
    if (!tetris.isActive()) {
        return nullptr;
    }
    const auto& rules = tetris.rules();
    nlohmann::json piece = nullptr;
    if (const auto& falling = rules.currentPiece()) {
        piece = {{"type", falling->type},
                 {"rotation", falling->rotation},
                 {"x", falling->x},
                 {"y", falling->y}};
    }
    return {{"state", game::toString(tetris.state())},
            {"score", rules.score()},
            {"level", rules.level()},
            {"piece", piece}};
}

}  // namespace

Simulation::Simulation(const Options& options, std::ostream& out)
    : events(out, clock),
      random(options.seed),
      content(engine::embeddedAssets()),
      runtime(clock, random, content, game::SCREEN_SIZE,
              // What would be heard goes to the log as "sound" and "gain" events.
              [this](const engine::AssetLoader& assets, const engine::Executor& executor) {
                  return std::make_unique<engine::RecordingAudioEngine>(
                      assets, executor,
                      [this](std::string_view event, const nlohmann::json& fields) {
                          events.write(event, fields);
                      });
              }),
      services(serviceParts(options)),
      startup(runtime.app(), services.game_host()),
      drawEvery(options.drawEvery),
      sampleMemory(options.sampleMemory) {
    services.dispatcher().grant(host::granted_operations());
    // As in the application, the monitor starts before the game half; its first poll runs at
    // once.
    services.start_activity_monitor(keyboard);
    startup.onControllerCreated([this](game::GameController& controller) { observe(controller); });
    engine::spawn(runtime.executor().executor(), startup.run());
    runPending();
}

Simulation::~Simulation() = default;

host::service_stack::parts Simulation::serviceParts(const Options& options) {
    return {// The host's main thread and its pool are both the game thread here.
            .game = runtime.executor().executor(),
            .pool = runtime.executor().executor(),
            .timers = hostTimers,
            .store_folder = options.dataDir / host::BUNDLE_IDENTIFIER,
            .window = [this]() -> host::window_ops& { return window; },
            // A question is answered with its cancel button: the runner never accepts an offer.
            .ask =
                [this](const nlohmann::json& args) {
                    events.write("host", {{"call", "ask"}, {"args", args}});
                    return false;
                },
            .message =
                [this](const nlohmann::json& args) {
                    events.write("host", {{"call", "message"}, {"args", args}});
                },
            .restart =
                [this] {
                    events.write("host", {{"call", "restart"}});
                    close();
                },
            .on_store_change =
                [this](const nlohmann::json& change) {
                    events.write("store", {{"key", change["key"]}, {"value", change["value"]}});
                },
            // The game's own log lines go to the run's log instead of standard error.
            .log =
                [this](std::string_view line) {
                    events.write("log", {{"line", line}});
                }};
}

void Simulation::observe(game::GameController& controller) {
    controller.setOnStateChange([this](game::GameState state) {
        events.write("state", {{"state", game::toString(state)}});
    });
    controller.setEncounterObserver(
        {.onFightSetUp =
             [this](int enemyId) {
                 events.write("encounter", {{"enemy", enemyId}});
             },
         .onResultApplied =
             [this](bool won, std::int64_t change) {
                 events.write("battle", {{"won", won}, {"change", change}});
             }});
}

void Simulation::runPending() {
    if (ended()) {
        return;
    }
    // The host's work shares the game's loop: in every round its delayed work first catches up
    // with the game's time.
    runtime.runPending([this]() -> std::size_t {
        if (ended()) {
            return 0;
        }
        const auto gameTime = std::chrono::duration_cast<host::scheduler::clock::duration>(
            std::chrono::duration<double, std::milli>(clock.nowMs()));
        return hostTimers.advance(gameTime - hostTimers.now().time_since_epoch());
    });
}

void Simulation::frameAt(double ms) {
    clock.set(ms);
    runPending();
    if (ended()) {
        return;
    }
    runtime.tick();
    runPending();
    if (drawEvery > 0 && ++framesSinceDrawing == drawEvery) {
        framesSinceDrawing = 0;
        runtime.render();
    }
    if (sampleMemory) {
        sampleMemoryHours();
    }
}

void Simulation::sampleMemoryHours() {
    constexpr double HOUR_MS = 3600 * 1000.0;
    for (; clock.nowMs() + TIME_EPSILON_MS >= nextMemoryHour * HOUR_MS; ++nextMemoryHour) {
        // The window's loop hands free heap pages back twice a minute; without it the size
        // would swing with what the worker threads' arenas happen to keep free.
        host::freed_memory_release::release_free_pages();
        const std::optional<std::int64_t> size = residentSizeKb();
        events.write("memory", {{"hour", nextMemoryHour},
                                {"rssKb", size ? nlohmann::json(*size) : nlohmann::json()}});
    }
}

void Simulation::wait(double ms) {
    const double target = clock.nowMs() + ms;
    for (;;) {
        const double frameMs = gridOriginMs + double(nextFrame) * FRAME_MS;
        if (ended() || frameMs > target + TIME_EPSILON_MS) {
            break;
        }
        frameAt(frameMs);
        ++nextFrame;
    }
    if (clock.nowMs() < target) {
        clock.set(target);
        runPending();
    }
}

void Simulation::tick(double delta) {
    frameAt(clock.nowMs() + delta / engine::FrameClock::FRAMES_PER_MS);
    gridOriginMs = clock.nowMs();
    nextFrame = 1;
}

void Simulation::activity(bool active) {
    keyboard.setTyping(active);
    // In the window a key is seen at the monitor's next poll, up to half a second later; here
    // the monitor polls at once, so that the line takes effect at its own time. Typing that
    // stops is announced as the monitor announces it: once its hold has passed.
    services.monitor()->poll();
    runPending();
}

void Simulation::press(double x, double y, unsigned buttons) {
    runtime.pointer().pointerDown({x, y, buttons});
    runPending();
}

void Simulation::move(double x, double y) {
    runtime.pointer().pointerMove(x, y);
    runPending();
}

void Simulation::key(std::string_view name) {
    // Scripts spell the space bar out; the game knows it by its character.
    runtime.keys().keyDown(name == "Space" ? " " : name);
    runPending();
}

bool Simulation::shot(const std::string& path) {
    runtime.render();
    return runtime.renderer().writePng(path);
}

void Simulation::snapshot() {
    // Before play nothing shows a battery or a balance.
    nlohmann::json fields = {{"state", nullptr},         {"stamina", nullptr},
                             {"currency", nullptr},      {"battery", nullptr},
                             {"shownCurrency", nullptr}, {"roomItems", nullptr},
                             {"tetris", nullptr}};
    if (const game::GameController* controller = startup.controller()) {
        fields["state"] = game::toString(controller->state());
        fields["stamina"] = controller->stamina();
        fields["currency"] = controller->currency();
        fields["battery"] = controller->status().battery();
        fields["shownCurrency"] = controller->status().shownCurrency();
        fields["roomItems"] = controller->room().shownItemIds();
        fields["tetris"] = tetrisFields(controller->tetris());
    } else if (game::SaveDataManager* saved = startup.saveData()) {
        fields["stamina"] = saved->getData().stamina;
        fields["currency"] = saved->getData().currency;
    }
    events.write("snapshot", fields);
}

void Simulation::close() {
    if (!hasEnded) {
        hasEnded = true;
        services.stores().save_all();
    }
}

}  // namespace sim
