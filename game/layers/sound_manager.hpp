#pragma once

#include <functional>
#include <string>

#include "engine/async/task.hpp"
#include "engine/audio/audio_engine.hpp"
#include "game/game_state.hpp"
#include "game/layers/sound_effect.hpp"

namespace game {

// The street's ambient sound and the two sound settings. Plays the plain rain loop on the
// street, the idle rain and the roof together in the idle view and nothing in the room or the
// shop, following the game state; and decides for every other sound whether and how loud it
// plays. It never saves: callers store the settings they change.
class SoundManager {
public:
    using VolumeListener = std::function<void(double)>;

    static constexpr double DEFAULT_VOLUME = 0.8;
    static constexpr const char* RAIN_PATH = "./assets/sound/rain.mp3";
    static constexpr const char* RAIN_IDLE_PATH = "./assets/sound/rain_idle.mp3";
    static constexpr const char* ROOF_PATH = "./assets/sound/roof.mp3";

    explicit SoundManager(engine::AudioEngine& audio);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Decodes the three loops and, if sound is on, starts the plain rain. Throws
    // engine::AudioError when a loop cannot be loaded.
    engine::Task<void> init(bool soundEnabled = true, double volume = DEFAULT_VOLUME);

    void setState(GameState state);
    // Switches sound on or off and returns the new setting.
    bool toggleSound();
    bool isSoundEnabled() const { return soundEnabled; }
    // Clamps to [0, 1], applies it to the loops at once, then tells the volume listener.
    void setVolume(double volume);
    double getVolume() const { return volume; }
    // The one listener told the new volume after every `setVolume`; replaces any earlier one.
    void setOnVolumeChange(VolumeListener listener);

    // One-shot effects, played only while sound is on, at the current volume, straight to the
    // output; failures are ignored and nothing waits for them.
    // A fresh clip of the file for this play; plays may overlap (coins).
    void playFreshClip(const std::string& path);
    // An effect of the owner's, loaded now (typing: restarted clip; sword: preloaded copies).
    SoundEffect makeEffect(const std::string& path, SoundEffect::Way way);

private:
    friend class SoundEffect;

    enum class LoopSet { NONE, NORMAL, IDLE };

    static LoopSet loopSetFor(GameState state);
    void startSet(LoopSet set);
    void stopSet(LoopSet set);
    engine::AudioEngine::Playback startLoop(const engine::AudioEngine::Buffer& buffer);
    // The one-shot rule around one play; nothing when sound is off or the play fails.
    engine::AudioEngine::Playback playOneShot(const engine::AudioEngine::Buffer& buffer);

    engine::AudioEngine& audio;
    engine::AudioEngine::Gain gainNode;
    bool soundEnabled = true;
    double volume = DEFAULT_VOLUME;
    GameState currentState = GameState::IDLE;
    VolumeListener onVolumeChange;
    engine::AudioEngine::Buffer rainBuffer;
    engine::AudioEngine::Buffer rainIdleBuffer;
    engine::AudioEngine::Buffer roofBuffer;
    engine::AudioEngine::Playback rainSource;
    engine::AudioEngine::Playback rainIdleSource;
    engine::AudioEngine::Playback roofSource;
};

}  // namespace game
