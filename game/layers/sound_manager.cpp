#include "game/layers/sound_manager.hpp"

#include <algorithm>
#include <utility>

namespace game {

SoundManager::SoundManager(engine::AudioEngine& engine) : audio(engine) {}

// The loops end with the engine, at the end of the run.
SoundManager::~SoundManager() = default;

engine::Task<void> SoundManager::init(bool enabled, double startVolume) {
    soundEnabled = enabled;
    volume = std::clamp(startVolume, 0.0, 1.0);
    gainNode = audio.createGain(volume);
    // Loaded and decoded one after the other.
    auto rain = audio.load(RAIN_PATH);
    auto rainIdle = audio.load(RAIN_IDLE_PATH);
    auto roof = audio.load(ROOF_PATH);
    rainBuffer = co_await std::move(rain);
    rainIdleBuffer = co_await std::move(rainIdle);
    roofBuffer = co_await std::move(roof);
    if (soundEnabled) {
        startSet(loopSetFor(currentState));
    }
}

SoundManager::LoopSet SoundManager::loopSetFor(GameState state) {
    switch (state) {
        case GameState::IDLE_SCENE:
            return LoopSet::IDLE;
        case GameState::ROOM_SCENE:
        case GameState::SHOP_SCENE:
            return LoopSet::NONE;
        case GameState::IDLE:
        case GameState::ACTIVE:
        case GameState::DIALOGUE_SCENE:
        case GameState::BATTLE_SCENE:
            break;
    }
    return LoopSet::NORMAL;
}

void SoundManager::setState(GameState state) {
    if (state == currentState) {
        return;
    }
    const GameState oldState = currentState;
    // Kept while sound is off too, so that switching it on starts the right set.
    currentState = state;
    if (!soundEnabled) {
        return;
    }
    const LoopSet oldSet = loopSetFor(oldState);
    const LoopSet newSet = loopSetFor(state);
    if (newSet == LoopSet::NONE) {
        stopSet(LoopSet::NORMAL);
        stopSet(LoopSet::IDLE);
    } else if (oldSet == LoopSet::NONE) {
        // Nothing of ours plays in the room or the shop.
        startSet(newSet);
    } else if (oldSet != newSet) {
        stopSet(oldSet);
        startSet(newSet);
    }
    // Among the street's states the plain rain plays on without a break.
}

bool SoundManager::toggleSound() {
    soundEnabled = !soundEnabled;
    if (soundEnabled) {
        startSet(loopSetFor(currentState));
    } else {
        stopSet(LoopSet::NORMAL);
        stopSet(LoopSet::IDLE);
    }
    return soundEnabled;
}

void SoundManager::setVolume(double newVolume) {
    volume = std::clamp(newVolume, 0.0, 1.0);
    if (gainNode) {
        gainNode->setValue(volume);
    }
    if (onVolumeChange) {
        onVolumeChange(volume);
    }
}

void SoundManager::setOnVolumeChange(VolumeListener listener) {
    onVolumeChange = std::move(listener);
}

void SoundManager::startSet(LoopSet set) {
    if (!gainNode || !rainBuffer || !rainIdleBuffer || !roofBuffer) {
        return;
    }
    // A playing set is stopped first, so that no sound ever plays twice.
    stopSet(set);
    switch (set) {
        case LoopSet::NORMAL:
            rainSource = startLoop(rainBuffer);
            break;
        case LoopSet::IDLE:
            rainIdleSource = startLoop(rainIdleBuffer);
            roofSource = startLoop(roofBuffer);
            break;
        case LoopSet::NONE:
            break;
    }
}

engine::AudioEngine::Playback SoundManager::startLoop(const engine::AudioEngine::Buffer& buffer) {
    try {
        return audio.play(buffer, gainNode, engine::AudioEngine::Repeat::LOOP);
    } catch (const engine::AudioError&) {
        // A loop that cannot start is skipped; the next change of set tries again.
        return nullptr;
    }
}

void SoundManager::stopSet(LoopSet set) {
    const auto stop = [](engine::AudioEngine::Playback& source) {
        if (source) {
            source->stop();
            source.reset();
        }
    };
    switch (set) {
        case LoopSet::NORMAL:
            stop(rainSource);
            break;
        case LoopSet::IDLE:
            stop(rainIdleSource);
            stop(roofSource);
            break;
        case LoopSet::NONE:
            break;
    }
}

void SoundManager::playFreshClip(const std::string& path) {
    if (!soundEnabled) {
        return;
    }
    try {
        playOneShot(audio.decode(path));
    } catch (const engine::AudioError&) {
        // A sound that cannot play is skipped.
    }
}

SoundEffect SoundManager::makeEffect(const std::string& path, SoundEffect::Way way) {
    return SoundEffect(*this, path, way);
}

engine::AudioEngine::Playback SoundManager::playOneShot(const engine::AudioEngine::Buffer& buffer) {
    if (!soundEnabled || !buffer) {
        return nullptr;
    }
    try {
        // Its own gain at today's volume: later changes leave a sounding effect alone.
        return audio.play(buffer, audio.createGain(volume), engine::AudioEngine::Repeat::ONCE);
    } catch (const engine::AudioError&) {
        return nullptr;
    }
}

}  // namespace game
