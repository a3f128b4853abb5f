/*
 * Decodes one sound up front and hands each play to the sound manager, keeping the playback of a
 * restarted clip so that the next play can cut it.
 */
#include "game/layers/sound_effect.hpp"

#include "game/layers/sound_manager.hpp"

namespace game {

SoundEffect::SoundEffect(SoundManager& soundManager, const std::string& path, Way playWay)
    : sounds(soundManager), way(playWay) {
    try {
        buffer = sounds.audio.decode(path);
    } catch (const engine::AudioError&) {
        // Plays nothing, as a sound that cannot play is skipped.
    }
}

void SoundEffect::play() {
    if (!sounds.isSoundEnabled() || !buffer) {
        return;
    }
    if (way == Way::RESTARTED_CLIP) {
        stop();
    }
    auto started = sounds.playOneShot(buffer);
    // The playback of a preloaded copy is not kept, so stop() cannot cut it.
    if (way == Way::RESTARTED_CLIP) {
        lastPlay = std::move(started);
    }
}

void SoundEffect::stop() {
    if (lastPlay) {
        lastPlay->stop();
        lastPlay.reset();
    }
}

}  // namespace game
