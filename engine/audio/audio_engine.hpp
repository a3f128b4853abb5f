#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

// A sound that cannot be read, decoded or started.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded sound, ready to be played any number of times, also at once.
class SoundBuffer {
public:
    explicit SoundBuffer(std::string path) : source(std::move(path)) {}
    virtual ~SoundBuffer() = default;
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The asset path it was decoded from.
    const std::string& path() const { return source; }

private:
    std::string source;
};

// A volume control on the way to the output: what plays through it is heard at `value` (0
// silent, 1 as recorded). A change is heard at once, by everything playing through it.
class AudioGain {
public:
    virtual ~AudioGain() = default;
    virtual void setValue(double value) = 0;
    virtual double value() const = 0;
};

// A started sound. Dropping the handle does not stop it: a sound played once goes on to its
// end, a loop until it is stopped.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    // Stops it now; does nothing once it has ended.
    virtual void stop() = 0;
};

// The game's sound output. Every call is made on the game thread, and end notifications are
// delivered there too, between frames. An engine without a device plays nothing but answers
// every call as if it did.
class AudioEngine {
public:
    using Buffer = std::shared_ptr<const SoundBuffer>;
    using Gain = std::shared_ptr<AudioGain>;
    using Playback = std::unique_ptr<AudioPlayback>;
    using EndHandler = std::function<void()>;
    enum class Repeat { ONCE, LOOP };

    AudioEngine() = default;
    virtual ~AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Decodes the sound stored at the asset path ("./assets/sound/rain.mp3") whole. Throws
    // AudioError when it cannot be read or decoded.
    virtual Buffer decode(std::string_view path) = 0;
    // The same, finishing after the caller's executor has run the work already queued, as a
    // fetch would; the caller resumes on its own executor.
    Task<Buffer> load(std::string path);

    // A new gain to the output at `value`.
    virtual Gain createGain(double value) = 0;

    // Plays the buffer from its start through the gain, once or as a seamless loop. The
    // playback keeps the buffer and the gain for as long as it plays. `onEnded` runs on the
    // game thread once the playback has ended, by reaching its end or by `stop`. Throws
    // AudioError when it cannot start.
    Playback play(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded = {}) {
        return startPlayback(std::move(buffer), std::move(gain), repeat, std::move(onEnded));
    }

    // Plays long music from the asset path as a loop through the gain, decoded while it plays
    // so that it never sits in memory whole. One stream plays at a time: a new one replaces
    // the one playing. Throws AudioError when the file cannot be read.
    virtual Playback stream(std::string_view path, Gain gain) = 0;

protected:
    // `play` as each engine does it.
    virtual Playback startPlayback(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded) = 0;
};

}  // namespace engine
