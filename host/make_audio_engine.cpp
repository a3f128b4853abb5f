/*
 * Picks the sound engine: it tries the mixer first and, if that constructor throws AudioError,
 * logs the reason and builds the silent engine from the same two arguments.
 */
#include "host/make_audio_engine.hpp"

#include <string>

#include "engine/audio/sdl_mixer_audio_engine.hpp"
#include "engine/audio/silent_audio_engine.hpp"
#include "host/logger.hpp"

namespace host {

std::unique_ptr<engine::AudioEngine> make_audio_engine(const engine::AssetLoader& assets,
                                                       const engine::Executor& game_executor) {
    try {
        // Only AudioError leads to the silent engine; an exception of another type reaches the
        // caller.
        return std::make_unique<engine::SdlMixerAudioEngine>(assets, game_executor);
    } catch (const engine::AudioError& error) {
        logger::error(std::string("No sound output (") + error.what() +
                      "); the game plays silently");
        return std::make_unique<engine::SilentAudioEngine>(assets, game_executor);
    }
}

}  // namespace host
