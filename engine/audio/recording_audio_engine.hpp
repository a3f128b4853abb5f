#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/silent_audio_engine.hpp"

namespace engine {

// The silent engine writing down what would be heard, for the headless runner and the game's
// tests: a "sound" event for every start ("action" "play" or "loop", "path", "volume" and the
// "gain" it plays through; "stream": true for streamed music) and every stop ("action" "stop",
// "path"), and a "gain" event ("gain", "volume") for every change of a gain, so that the
// loudness of each loop can be followed.
class RecordingAudioEngine : public SilentAudioEngine {
public:
    using Sink = std::function<void(std::string_view event, const nlohmann::json& fields)>;

    struct Event {
        std::string event;
        nlohmann::json fields;
    };

    struct Sounding {
        std::string path;
        bool loop;
        double volume;  // of its gain, now
        bool operator==(const Sounding&) const = default;
    };

    // `sink`, when given, is told every event as it happens, and `events` keeps none.
    RecordingAudioEngine(const AssetLoader& assets, Executor gameExecutor, Sink sink = {});

    const std::vector<Event>& events() const { return recorded; }
    void clearEvents() { recorded.clear(); }
    // What plays now, in the order it started.
    std::vector<Sounding> sounding() const;

protected:
    void record(std::string_view event, const nlohmann::json& fields) override;

private:
    Sink sink;
    std::vector<Event> recorded;
};

}  // namespace engine
