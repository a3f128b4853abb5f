#include "engine/audio/recording_audio_engine.hpp"

#include <utility>

namespace engine {

RecordingAudioEngine::RecordingAudioEngine(const AssetLoader& loader, Executor gameExecutor,
                                           Sink eventSink)
    : SilentAudioEngine(loader, std::move(gameExecutor)), sink(std::move(eventSink)) {}

std::vector<RecordingAudioEngine::Sounding> RecordingAudioEngine::sounding() const {
    std::vector<Sounding> now;
    for (const auto& voice : voices()) {
        now.push_back({voice->path, voice->repeat == Repeat::LOOP, voice->gain->value()});
    }
    return now;
}

void RecordingAudioEngine::record(std::string_view event, const nlohmann::json& fields) {
    // A sink takes the events alone: a run of days kept in memory would grow without end.
    if (sink) {
        sink(event, fields);
        return;
    }
    recorded.push_back({std::string(event), fields});
}

}  // namespace engine
