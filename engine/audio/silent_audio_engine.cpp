/*
 * Goes through the motions of playback without producing sound: a started sound becomes a shared
 * `Voice` in `sounding`, and starts, stops and gain changes are passed to `record`. Gains and
 * playback handles hold weak pointers, so they may outlive the engine and then reach nothing. An
 * explicit `stop` and the queued end of a one-shot both meet in `finish`, where the `ended` flag
 * lets only the first take effect. One-shot ends and end handlers go through `later`, so they run
 * on the game executor and not inside the call that caused them.
 */
#include "engine/audio/silent_audio_engine.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/assets/asset_loader.hpp"

namespace engine {

class SilentAudioEngine::SilentGain : public AudioGain {
public:
    SilentGain(std::weak_ptr<SilentAudioEngine*> owner, std::uint64_t gainId, double start)
        : engine(std::move(owner)), id(gainId), current(start) {}

    // The value is stored before the report, because `gainChanged` reads it back through
    // `value()`; it is kept even when the engine has gone.
    void setValue(double value) override {
        current = value;
        if (const auto living = engine.lock()) {
            (*living)->gainChanged(*this);
        }
    }
    double value() const override { return current; }

    const std::weak_ptr<SilentAudioEngine*> engine;
    const std::uint64_t id;

private:
    double current;
};

class SilentAudioEngine::SilentPlayback : public AudioPlayback {
public:
    SilentPlayback(std::weak_ptr<SilentAudioEngine*> owner, std::weak_ptr<Voice> sound)
        : engine(std::move(owner)), voice(std::move(sound)) {}

    // The voice expires once the engine has dropped it from `sounding` and no queued work holds
    // it, so a late stop does nothing.
    void stop() override {
        const auto living = engine.lock();
        const auto playing = voice.lock();
        if (living && playing) {
            (*living)->stop(playing);
        }
    }

private:
    std::weak_ptr<SilentAudioEngine*> engine;
    std::weak_ptr<Voice> voice;
};

SilentAudioEngine::SilentAudioEngine(const AssetLoader& loader, Executor gameExecutor)
    : assets(loader), executor(std::move(gameExecutor)) {}

SilentAudioEngine::~SilentAudioEngine() = default;

AudioEngine::Buffer SilentAudioEngine::decode(std::string_view path) {
    // Nothing is heard, so the sound is not unpacked: a music track is megabytes, and the
    // freed copies of them would stay in the process as the allocator keeps them.
    if (!assets.hasFile(path)) {
        throw AudioError(std::string(path) + ": not found");
    }
    return std::make_shared<SoundBuffer>(std::string(path));
}

AudioEngine::Gain SilentAudioEngine::createGain(double value) {
    return std::make_shared<SilentGain>(self, nextGainId++, value);
}

AudioEngine::Playback SilentAudioEngine::startPlayback(Buffer buffer, Gain gain, Repeat repeat,
                                                       EndHandler onEnded) {
    // `describe` later casts the gain without a check, so a gain of another type must be refused
    // here; a null gain fails the cast too.
    if (!buffer || !std::dynamic_pointer_cast<SilentGain>(gain)) {
        throw AudioError("a sound needs a decoded buffer and a gain of this engine");
    }
    auto voice = std::make_shared<Voice>(Voice{.path = buffer->path(),
                                               .repeat = repeat,
                                               .gain = std::move(gain),
                                               .onEnded = std::move(onEnded)});
    auto playback = begin(voice);
    // The lambda keeps the voice alive until its queued end runs. A looping voice gets no such end
    // and stays in `sounding` until it is stopped.
    if (repeat == Repeat::ONCE) {
        later([voice](SilentAudioEngine& engine) { engine.finish(voice); });
    }
    return playback;
}

AudioEngine::Playback SilentAudioEngine::stream(std::string_view path, Gain gain) {
    if (!std::dynamic_pointer_cast<SilentGain>(gain)) {
        throw AudioError("a stream needs a gain of this engine");
    }
    if (!assets.hasFile(path)) {
        throw AudioError(std::string(path) + ": not found");
    }
    // One stream exists at a time. The checks above come first, so a call that throws leaves the
    // old stream running.
    if (currentStream) {
        stop(currentStream);
    }
    currentStream = std::make_shared<Voice>(Voice{.path = std::string(path),
                                                  .repeat = Repeat::LOOP,
                                                  .gain = std::move(gain),
                                                  .onEnded = {},
                                                  .isStream = true});
    return begin(currentStream);
}

AudioEngine::Playback SilentAudioEngine::begin(std::shared_ptr<Voice> voice) {
    sounding.push_back(voice);
    record("sound", describe(*voice));
    return std::make_unique<SilentPlayback>(self, voice);
}

void SilentAudioEngine::stop(std::shared_ptr<Voice> voice) {
    if (voice->ended) {
        return;
    }
    record("sound", {{"action", "stop"}, {"path", voice->path}});
    finish(voice);
}

void SilentAudioEngine::finish(std::shared_ptr<Voice> voice) {
    if (voice->ended) {
        return;
    }
    // A one-shot stopped early still has its `finish` queued; that later call returns at the check
    // above, so the end handler is not queued twice.
    voice->ended = true;
    std::erase(sounding, voice);
    if (currentStream == voice) {
        currentStream.reset();
    }
    // Being stopped counts as ending, so the handler is queued then too; streams have none.
    if (voice->onEnded) {
        // Delivered between frames, never inside the caller's own `stop`.
        later([onEnded = std::move(voice->onEnded)](SilentAudioEngine&) { onEnded(); });
    }
}

void SilentAudioEngine::gainChanged(const SilentGain& gain) {
    record("gain", {{"gain", gain.id}, {"volume", gain.value()}});
}

void SilentAudioEngine::later(std::function<void(SilentAudioEngine&)> work) {
    // The pointer is locked when the work runs, not when it is queued, so work left behind by a
    // destroyed engine is dropped, pending end handlers included.
    asio::post(executor, [engine = std::weak_ptr(self), work = std::move(work)] {
        if (const auto living = engine.lock()) {
            work(**living);
        }
    });
}

void SilentAudioEngine::record(std::string_view, const nlohmann::json&) {}

nlohmann::json SilentAudioEngine::describe(const Voice& voice) {
    const auto& gain = static_cast<const SilentGain&>(*voice.gain);
    nlohmann::json fields = {{"action", voice.repeat == Repeat::LOOP ? "loop" : "play"},
                             {"path", voice.path},
                             {"volume", gain.value()},
                             {"gain", gain.id}};
    // The key is left out for other sounds rather than set to false.
    if (voice.isStream) {
        fields["stream"] = true;
    }
    return fields;
}

}  // namespace engine
