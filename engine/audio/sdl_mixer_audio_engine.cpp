/*
 * Plays sounds on SDL_mixer channels and music through the mixer's music hook. A start records its
 * buffer, gain and end handler in a slot; when the channel finishes, the mixer's callback posts
 * its number to the game executor, where the slot is freed and the handler runs. Serial numbers
 * tie a playback handle to its own start, because channels are reused. Gains and playbacks hold
 * the mixer state weakly, so they may outlive the engine. The mixer's callbacks reach only the end
 * target, under its mutex, and the music feed, whose volume is atomic.
 */
#include "engine/audio/sdl_mixer_audio_engine.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <asio/post.hpp>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_loader.hpp"
#include "engine/audio/mp3_stream.hpp"

namespace engine {

namespace {

constexpr int FIRST_CHANNEL_COUNT = 32;
// Far beyond what the game sounds at once; a leak of voices stops here instead of growing.
constexpr int MAX_CHANNEL_COUNT = 512;
constexpr int DEVICE_BUFFER_SAMPLES = 2048;

int mixerVolume(double value) {
    // NaN and anything below 0 are silence; the mixer cannot amplify beyond 1.
    const double level = value > 0 ? std::min(value, 1.0) : 0.0;
    // The mixer's full volume is 128, so 0.5 gives 64 and 0.3 gives 38.4, rounded to 38.
    return static_cast<int>(std::lround(level * MIX_MAX_VOLUME));
}

std::string mixerError(std::string_view what) {
    return std::string(what) + ": " + Mix_GetError();
}

// Owns the decoded chunk and frees it with the last reference, so a reference must be held for as
// long as a channel plays it.
class ChunkBuffer : public SoundBuffer {
public:
    ChunkBuffer(std::string path, Mix_Chunk* decoded)
        : SoundBuffer(std::move(path)), chunk(decoded) {}
    ~ChunkBuffer() override { Mix_FreeChunk(chunk); }

    Mix_Chunk* const chunk;
};

// Music decoded on the mixer's audio thread as it plays, at the volume of its gain. The game
// thread changes the volume at any moment; the rest is the audio thread's until the feed is
// unhooked from the mixer.
class MusicFeed {
public:
    MusicFeed(std::vector<std::byte> file, int startVolume)
        : stream(std::move(file), SdlMixerAudioEngine::SAMPLE_RATE), volume(startVolume) {}

    // The mixer's music hook: fills the output before the channels are mixed over it.
    static void fill(void* feed, Uint8* out, int length) {
        auto& self = *static_cast<MusicFeed*>(feed);
        // The length is in bytes and a sample takes two: 8192 bytes are 4096 samples, left and
        // right counted separately.
        const std::span samples(reinterpret_cast<std::int16_t*>(out),
                                static_cast<std::size_t>(length) / sizeof(std::int16_t));
        self.stream.read(samples);
        // Read once per block, so a change is heard from the next block on. Relaxed order is
        // enough because no other data depends on this number.
        const int level = self.volume.load(std::memory_order_relaxed);
        if (level < MIX_MAX_VOLUME) {
            for (std::int16_t& sample : samples) {
                // The product is computed as an int, so it cannot overflow: -20000 at level 64
                // gives -1280000 / 128 = -10000.
                sample = static_cast<std::int16_t>(sample * level / MIX_MAX_VOLUME);
            }
        }
    }

    Mp3Stream stream;
    std::atomic<int> volume;
};

}  // namespace

// Keeps the value itself and passes changes on to the mixer, so it still answers after the engine
// is gone.
class SdlMixerAudioEngine::MixerGain : public AudioGain {
public:
    MixerGain(std::weak_ptr<Mixer> owner, double start) : mixer(std::move(owner)), current(start) {}

    void setValue(double value) override;
    double value() const override { return current; }

private:
    std::weak_ptr<Mixer> mixer;
    double current;
};

// Game-thread state of the mixer: what plays on which channel, and the music.
struct SdlMixerAudioEngine::Mixer {
    struct ChannelUse {
        // Tells this start from a later one on the same channel.
        std::uint64_t serial;
        // Held until the mixer has let go of the channel.
        Buffer buffer;
        // Holding the gain also keeps its address from being reused while applyGain compares by
        // address.
        Gain gain;
        EndHandler onEnded;
    };

    struct MusicUse {
        std::uint64_t serial;
        // On the heap, so the address given to the music hook stays the same when this record is
        // moved.
        std::unique_ptr<MusicFeed> feed;
        Gain gain;
    };

    Mixer(const AssetLoader& loader, Executor gameExecutor)
        : assets(loader), executor(std::move(gameExecutor)) {}

    // A channel that the mixer and the game both see as free, allocating more if needed.
    std::optional<int> freeChannel() {
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // A slot stays taken until the end notice has been handled on the game thread, even if
            // the mixer is already done with the channel. Reusing it sooner would let the late
            // notice clear the new sound.
            if (!channels[i]) {
                return static_cast<int>(i);
            }
        }
        const int count = static_cast<int>(channels.size());
        if (count >= MAX_CHANNEL_COUNT) {
            return std::nullopt;
        }
        // Doubles up to the limit: 32, 64, 128, 256, 512. Growing from 32 to 64 returns 32, the
        // first new channel.
        const int grown = std::min(count * 2, MAX_CHANNEL_COUNT);
        if (Mix_AllocateChannels(grown) != grown) {
            return std::nullopt;
        }
        // The slots grow only after the mixer has confirmed the new count, which keeps both sides
        // equal.
        channels.resize(static_cast<std::size_t>(grown));
        return count;
    }

    // The mixer let go of the channel: its sound reached its end or was halted.
    void channelEnded(int channel) {
        if (channel < 0 || static_cast<std::size_t>(channel) >= channels.size()) {
            return;
        }
        auto& slot = channels[static_cast<std::size_t>(channel)];
        if (!slot) {
            return;
        }
        // The handler is taken out and the slot freed before the call, because the handler may
        // start another sound. That can reuse this channel or grow the vector, which would leave
        // the slot reference dangling.
        EndHandler onEnded = std::move(slot->onEnded);
        slot.reset();
        if (onEnded) {
            onEnded();
        }
    }

    void applyGain(const AudioGain& gain) {
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // Several channels may share one gain, so the scan goes on after a match.
            if (channels[i] && channels[i]->gain.get() == &gain) {
                Mix_Volume(static_cast<int>(i), mixerVolume(gain.value()));
            }
        }
        if (music && music->gain.get() == &gain) {
            music->feed->volume.store(mixerVolume(gain.value()), std::memory_order_relaxed);
        }
    }

    void stopChannel(int channel, std::uint64_t serial) {
        const auto& slot = channels[static_cast<std::size_t>(channel)];
        // A handle may outlast its sound: if start 7 has ended and start 9 now uses the channel,
        // stopping 7 must leave 9 playing.
        if (slot && slot->serial == serial) {
            // The mixer reports the halt like an end; the channel is freed when that arrives.
            Mix_HaltChannel(channel);
        }
    }

    void stopMusic(std::uint64_t serial) {
        if (music && music->serial == serial) {
            endMusic();
        }
    }

    // Once the mixer has let go of the hook, the audio thread no longer reads the feed.
    void endMusic() {
        Mix_HookMusic(nullptr, nullptr);
        music.reset();
    }

    const AssetLoader& assets;
    const Executor executor;
    std::vector<std::optional<ChannelUse>> channels;
    std::optional<MusicUse> music;
    // Counts channel sounds and music together, so no two starts share a number.
    std::uint64_t nextSerial = 1;
};

void SdlMixerAudioEngine::MixerGain::setValue(double value) {
    // Stored first, because applyGain reads the value back from this object. Once the engine is
    // gone, storing is all that happens.
    current = value;
    if (const auto living = mixer.lock()) {
        living->applyGain(*this);
    }
}

// Names a start by channel and serial without owning the sound, so destroying the handle leaves it
// playing.
class SdlMixerAudioEngine::MixerPlayback : public AudioPlayback {
public:
    MixerPlayback(std::weak_ptr<Mixer> owner, std::optional<int> mixerChannel,
                  std::uint64_t playSerial)
        : mixer(std::move(owner)), channel(mixerChannel), serial(playSerial) {}

    void stop() override {
        const auto living = mixer.lock();
        if (!living) {
            return;
        }
        if (channel) {
            living->stopChannel(*channel, serial);
        } else {
            living->stopMusic(serial);
        }
    }

private:
    std::weak_ptr<Mixer> mixer;
    std::optional<int> channel;  // none for the music
    std::uint64_t serial;
};

namespace {

// Where the mixer's audio thread hands finished channels. The mixer's callback carries no
// context, hence one engine at a time.
struct ChannelEndTarget {
    // Ends are posted here rather than handled in the callback.
    Executor executor;
    std::function<void(int)> deliver;
};
std::mutex endTargetMutex;
std::optional<ChannelEndTarget> endTarget;

// Can run on the audio thread, where the slots must not be touched and the mixer must not be
// called. Posting does not run the handler in place, so the mutex is released without waiting for
// game code.
void onChannelFinished(int channel) {
    const std::lock_guard lock(endTargetMutex);
    if (endTarget) {
        asio::post(endTarget->executor,
                   [deliver = endTarget->deliver, channel] { deliver(channel); });
    }
}

}  // namespace

// Opens the audio subsystem, the MP3 support and the device in turn. Each failure closes what was
// opened before it, since the destructor does not run after a throw.
SdlMixerAudioEngine::SdlMixerAudioEngine(const AssetLoader& assets, Executor gameExecutor) {
    {
        const std::lock_guard lock(endTargetMutex);
        if (endTarget) {
            throw AudioError("the sound output is open already");
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw AudioError(std::string("no audio: ") + SDL_GetError());
    }
    // The result is a set of bits for the formats now loaded, so the MP3 bit is tested by itself.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        // The message is copied before the shutdown calls, which could change the mixer's last
        // error.
        const std::string error = mixerError("no MP3 decoder");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioError(error);
    }
    // The final 0 permits no change of format, so SDL converts for the device if needed. The music
    // feed relies on this, as it writes 16-bit samples at SAMPLE_RATE straight into the output.
    if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, CHANNELS, DEVICE_BUFFER_SAMPLES, nullptr,
                            0) != 0) {
        const std::string error = mixerError("no audio device");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioError(error);
    }
    mixer = std::make_shared<Mixer>(assets, gameExecutor);
    // Sized by the count that the mixer reports, not by the count asked for.
    mixer->channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(FIRST_CHANNEL_COUNT)));
    {
        const std::lock_guard lock(endTargetMutex);
        // A notice already queued may run after the engine is destroyed; the weak pointer then
        // turns it into nothing.
        endTarget = ChannelEndTarget{gameExecutor, [weak = std::weak_ptr(mixer)](int channel) {
                                         if (const auto living = weak.lock()) {
                                             living->channelEnded(channel);
                                         }
                                     }};
    }
    // Hooked up last, when the slots and the target are ready for notices.
    Mix_ChannelFinished(onChannelFinished);
}

// Removing the target first means that sounds halted here post no notices, and their end handlers
// do not run. Channels and music are then silenced before the buffers and the feed they read are
// released, and the device is closed after that.
SdlMixerAudioEngine::~SdlMixerAudioEngine() {
    {
        const std::lock_guard lock(endTargetMutex);
        endTarget.reset();
    }
    Mix_ChannelFinished(nullptr);
    // Channel -1 means all of them.
    Mix_HaltChannel(-1);
    mixer->endMusic();
    mixer->channels.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioEngine::Buffer SdlMixerAudioEngine::decode(std::string_view path) {
    const auto bytes = mixer->assets.file(path);
    if (!bytes) {
        throw AudioError(std::string(path) + ": not found");
    }
    // Reads the bytes in place, so they must live until the load below has finished decoding them.
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 makes the loader close the source itself, on failure too.
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk) {
        throw AudioError(mixerError(std::string(path) + ": cannot decode"));
    }
    return std::make_shared<ChunkBuffer>(std::string(path), chunk);
}

AudioEngine::Gain SdlMixerAudioEngine::createGain(double value) {
    return std::make_shared<MixerGain>(mixer, value);
}

AudioEngine::Playback SdlMixerAudioEngine::startPlayback(Buffer buffer, Gain gain, Repeat repeat,
                                                         EndHandler onEnded) {
    // The casts turn away null pointers as well as objects from another engine, whose data the
    // mixer could not play.
    const auto* chunk = dynamic_cast<const ChunkBuffer*>(buffer.get());
    if (!chunk || !dynamic_cast<const MixerGain*>(gain.get())) {
        throw AudioError("a sound needs a buffer and a gain of this engine");
    }
    const std::optional<int> channel = mixer->freeChannel();
    if (!channel) {
        throw AudioError(buffer->path() + ": every mixer channel is in use");
    }
    const std::uint64_t serial = mixer->nextSerial++;
    // Set before the start, because a channel keeps the volume of its previous sound and the first
    // block could be heard at that level.
    Mix_Volume(*channel, mixerVolume(gain->value()));
    auto& slot = mixer->channels[static_cast<std::size_t>(*channel)];
    // The slot takes over the buffer before the mixer starts to read its chunk.
    slot = Mixer::ChannelUse{serial, std::move(buffer), std::move(gain), std::move(onEnded)};
    // The number counts extra repeats: 0 plays once and -1 loops without end.
    if (Mix_PlayChannel(*channel, chunk->chunk, repeat == Repeat::LOOP ? -1 : 0) < 0) {
        slot.reset();
        throw AudioError(mixerError("cannot play " + std::string(chunk->path())));
    }
    return std::make_unique<MixerPlayback>(mixer, channel, serial);
}

AudioEngine::Playback SdlMixerAudioEngine::stream(std::string_view path, Gain gain) {
    if (!dynamic_cast<const MixerGain*>(gain.get())) {
        throw AudioError("a stream needs a gain of this engine");
    }
    auto bytes = mixer->assets.file(path);
    if (!bytes) {
        throw AudioError(std::string(path) + ": not found");
    }
    // A missing file has thrown by now and left the old music playing. From here on the old music
    // has ended, even if the new file turns out not to decode.
    mixer->endMusic();
    std::unique_ptr<MusicFeed> feed;
    try {
        feed = std::make_unique<MusicFeed>(std::move(*bytes), mixerVolume(gain->value()));
    } catch (const AudioError& error) {
        // The feed knows only bytes, so the path is added to its message here.
        throw AudioError(std::string(path) + ": " + error.what());
    }
    // The audio thread may call the feed from this moment. Moving the pointer into the record
    // below does not move the feed.
    Mix_HookMusic(MusicFeed::fill, feed.get());
    const std::uint64_t serial = mixer->nextSerial++;
    mixer->music = Mixer::MusicUse{serial, std::move(feed), std::move(gain)};
    // Without a channel, stop goes to stopMusic, which leaves a newer stream alone by its serial.
    return std::make_unique<MixerPlayback>(mixer, std::nullopt, serial);
}

}  // namespace engine
