#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_engine.hpp"

namespace engine {

class AssetLoader;

// Sound through SDL_mixer on the default output device: buffers are decoded whole, each
// playback takes a mixer channel whose volume is its gain, and long music is decoded as it
// plays, through the mixer's music hook. The mixer reports finished channels on its audio
// thread; they are handed to the game executor and handled there. One engine at a time, as
// there is one mixer.
class SdlMixerAudioEngine : public AudioEngine {
public:
    // The output's format: every sound is converted to it once, when it is decoded.
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;

    // Opens the output; throws AudioError when no device opens or MP3 cannot be decoded.
    SdlMixerAudioEngine(const AssetLoader& assets, Executor gameExecutor);
    ~SdlMixerAudioEngine() override;

    Buffer decode(std::string_view path) override;
    Gain createGain(double value) override;
    Playback stream(std::string_view path, Gain gain) override;

protected:
    Playback startPlayback(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded) override;

private:
    struct Mixer;
    class MixerGain;
    class MixerPlayback;

    std::shared_ptr<Mixer> mixer;
};

}  // namespace engine
