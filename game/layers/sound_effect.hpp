#pragma once

#include <string>

#include "engine/audio/audio_engine.hpp"

namespace game {

class SoundManager;

// A one-shot effect its owner plays again and again, loaded once: either one clip rewound on
// every play, so that a new play cuts the previous one (typing), or a new copy of the loaded
// sound per play, so that plays overlap (the sword). Every play follows the sound manager's
// one-shot rule. A sound that cannot be loaded makes an effect that plays nothing.
class SoundEffect {
public:
    enum class Way { RESTARTED_CLIP, PRELOADED_COPY };

    SoundEffect(SoundManager& sounds, const std::string& path, Way way);

    // Plays it now if sound is on, at the current volume; failures are ignored.
    void play();
    // Cuts a restarted clip that is still sounding, so that the next play starts it afresh.
    void stop();

private:
    SoundManager& sounds;
    Way way;
    engine::AudioEngine::Buffer buffer;
    engine::AudioEngine::Playback lastPlay;
};

}  // namespace game
