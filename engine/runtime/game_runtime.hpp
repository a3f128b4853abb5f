#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/app.hpp"
#include "engine/assets/asset_entry.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/assets/asset_table.hpp"
#include "engine/async/game_executor.hpp"
#include "engine/clock/frame_clock.hpp"
#include "engine/clock/timers.hpp"
#include "engine/random/random_source.hpp"
#include "engine/scene/key_dispatch.hpp"
#include "engine/scene/pointer_router.hpp"
#include "engine/scene/renderer.hpp"
#include "engine/scene/stage.hpp"

namespace engine {

class Clock;

// Everything the game half runs on, in one place, for the real window and the headless
// runner alike: the content, the stage and its renderer, input routing, the frame tick, the
// millisecond timers, the game executor and the random source. Between frames the owner
// calls `runPending`; once per displayed frame, `frame`.
class GameRuntime {
public:
    // Registers the pixel face from the content, so text measures with it from the start.
    GameRuntime(const Clock& clock, std::span<const AssetEntry> content,
                std::optional<std::uint64_t> seed = std::nullopt);

    App& app() { return app_; }
    GameExecutor& executor() { return executor_; }
    Renderer& renderer() { return renderer_; }
    PointerRouter& pointer() { return pointer_; }
    KeyDispatch& keys() { return keys_; }

    // Host results, event deliveries and due timers, each run on this thread in turn.
    void runPending();
    // One frame: the tick's listeners, the hover brought up to date, then the stage drawn.
    void frame();

    static constexpr const char* PIXEL_FONT_PATH = "/assets/fonts/PressStart2P.woff2";
    static constexpr const char* PIXEL_FONT_FAMILY = "Press Start 2P";

private:
    AssetTable table_;
    AssetLoader assets_{table_};
    GameExecutor executor_;
    FrameClock ticker_;
    Timers timers_;
    RandomSource random_;
    Stage stage_;
    Renderer renderer_;
    PointerRouter pointer_{stage_};
    KeyDispatch keys_;
    App app_;
};

}  // namespace engine
