#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_engine.hpp"

namespace engine {

class AssetLoader;

// Plays nothing and answers every call as if it did: the engine of a machine without a sound
// device. Sounds are still looked up in the content, so a missing file fails as it would with
// sound; a sound played once ends at once, its end delivered on the game executor.
class SilentAudioEngine : public AudioEngine {
public:
    SilentAudioEngine(const AssetLoader& assets, Executor gameExecutor);
    ~SilentAudioEngine() override;

    Buffer decode(std::string_view path) override;
    Gain createGain(double value) override;
    Playback stream(std::string_view path, Gain gain) override;

protected:
    Playback startPlayback(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded) override;

    // What would be heard now: a sound started and not yet ended.
    struct Voice {
        std::string path;
        Repeat repeat;
        std::shared_ptr<AudioGain> gain;
        EndHandler onEnded;
        bool isStream = false;
        bool ended = false;
    };

    // Told of every start, stop and gain change; nothing by default.
    virtual void record(std::string_view event, const nlohmann::json& fields);
    const std::vector<std::shared_ptr<Voice>>& voices() const { return sounding; }

private:
    class SilentGain;
    class SilentPlayback;

    Playback begin(std::shared_ptr<Voice> voice);
    // By value: the voice may be the engine's own `currentStream`, which these drop.
    void stop(std::shared_ptr<Voice> voice);
    void finish(std::shared_ptr<Voice> voice);
    void gainChanged(const SilentGain& gain);
    // Runs `work` on the game executor unless the engine has gone by then.
    void later(std::function<void(SilentAudioEngine&)> work);
    static nlohmann::json describe(const Voice& voice);

    const AssetLoader& assets;
    Executor executor;
    std::vector<std::shared_ptr<Voice>> sounding;
    std::shared_ptr<Voice> currentStream;
    std::uint64_t nextGainId = 1;
    // Handles and queued work reach the engine through this, and find nothing once it has gone.
    std::shared_ptr<SilentAudioEngine*> self = std::make_shared<SilentAudioEngine*>(this);
};

}  // namespace engine
