#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/async/game_executor.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/clock/frame_clock.hpp"
#include "engine/clock/timers.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/key_dispatch.hpp"
#include "engine/scene/pointer_router.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/surface_size.hpp"

namespace engine {

class AssetTable;
class Clock;
class RandomSource;

// Everything the game half runs on, in one place, for the real window, the headless runner and
// the game tests alike: the stage and its renderer, input routing, the frame tick, the
// millisecond timers, the game executor and the sound output, over the clock, random source and
// content the owner hands in (the system's clock, the packed content and the sound device in the
// window; virtual time, scripted draws, content in memory and recorded sound in tests). Between
// frames the owner calls `runPending`; once per frame, `tick`, and `render` when the picture is
// wanted.
class GameRuntime {
public:
    // Makes the sound output over the runtime's content and game executor.
    using AudioFactory =
        std::function<std::unique_ptr<AudioEngine>(const AssetLoader&, const Executor&)>;

    // The clock, random source and content must outlive the runtime. Without an audio
    // factory the game plays silently.
    GameRuntime(const Clock& clock, RandomSource& random, const AssetTable& content,
                SurfaceSize surface, const AudioFactory& makeAudio = {});

    App& app() { return app_; }
    GameExecutor& executor() { return executor_; }
    Renderer& renderer() { return renderer_; }
    AudioEngine& audio() { return *audio_; }
    PointerRouter& pointer() { return pointer_; }
    KeyDispatch& keys() { return keys_; }

    // Host results, event deliveries and due timers, each run on this thread in turn, until
    // none is left at the current time; returns how many pieces of work ran (a round of due
    // timers counts as one). `otherWork`, when given, runs first in every round and returns how
    // much it ran: the headless runner's host work, which shares the game thread there. A timer
    // that queues a due timer of its own every time would hold the time still for ever: such a
    // chain is cut off after MAX_PENDING_ROUNDS rounds and carries on at the next call.
    std::size_t runPending(const std::function<std::size_t()>& otherWork = {});
    // One frame of game time: the tick's listeners, then the hover brought up to date, since
    // the stage may have changed under a pointer that did not move.
    void tick();
    // Draws the stage into the renderer's picture when what shows of it may have changed since
    // the last drawing; returns whether it drew, so that an unchanged frame costs nothing to
    // show.
    bool render();
    // Draws from the next frame on into other pixels (see Renderer::drawInto); the first
    // frame there is drawn even when the stage did not change.
    void drawInto(std::uint8_t* pixels, int stride);
    // Draws the next frame whole, even when the stage did not change: its picture was not kept
    // while nobody saw it.
    void redrawWhole();

    static constexpr int MAX_PENDING_ROUNDS = 10000;

private:
    const Clock& clock_;
    AssetLoader assets_;
    GameExecutor executor_;
    // Destroyed before the executor it delivers the ends of sounds to.
    std::unique_ptr<AudioEngine> audio_;
    FrameClock ticker_;
    Timers timers_;
    Stage stage_;
    Renderer renderer_;
    // The stage's revision in the renderer's picture; none before the first drawing.
    std::optional<std::uint64_t> drawnRevision_;
    PointerRouter pointer_{stage_};
    KeyDispatch keys_;
    App app_;
};

}  // namespace engine
