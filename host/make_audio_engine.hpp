#pragma once

#include <memory>

#include "engine/async/task.hpp"
#include "engine/audio/audio_engine.hpp"

namespace engine {
class AssetLoader;
}

namespace host {

// The window's sound output: the mixer on the default device, or, when no device opens, a
// silent engine under which the game plays on as before; the reason is logged once.
std::unique_ptr<engine::AudioEngine> make_audio_engine(const engine::AssetLoader& assets,
                                                       const engine::Executor& game_executor);

}  // namespace host
