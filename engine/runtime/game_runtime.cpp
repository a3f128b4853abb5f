#include "engine/runtime/game_runtime.hpp"

#include "engine/scene/font_library.hpp"

namespace engine {

GameRuntime::GameRuntime(const Clock& clock, std::span<const AssetEntry> content,
                         std::optional<std::uint64_t> seed)
    : table_(content), ticker_(clock), timers_(clock), random_(seed), app_{stage_,   ticker_,
                                                                           timers_,  assets_,
                                                                           pointer_, keys_,
                                                                           random_} {
    if (auto font = table_.read(PIXEL_FONT_PATH)) {
        FontLibrary::shared().registerFace(PIXEL_FONT_FAMILY, std::move(*font));
    }
}

void GameRuntime::runPending() {
    executor_.poll();
    timers_.runDue();
    // Timer callbacks may have queued work of their own.
    executor_.poll();
}

void GameRuntime::frame() {
    ticker_.tick();
    // The stage may have changed under a pointer that did not move.
    pointer_.refresh();
    renderer_.render(stage_);
}

}  // namespace engine
