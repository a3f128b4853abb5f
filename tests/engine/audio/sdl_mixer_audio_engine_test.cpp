/*
 * Runs the real mixer engine against SDL's dummy driver and checks decoding, streaming, end
 * callbacks and failures to open. The mixer works on a thread of its own, while end callbacks are
 * delivered through the game executor, so the tests have to poll before they can see one. Each
 * test builds its own engine, because a second one is refused while the first is alive. Most
 * sounds come from a small table made in the fixture, and the last test uses the embedded content.
 */
#include "engine/audio/sdl_mixer_audio_engine.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "engine/assets/asset_loader.hpp"
#include "engine/assets/embedded_assets.hpp"
#include "engine/async/game_executor.hpp"
#include "tests/engine/async/async_test_support.hpp"
#include "tests/engine/audio/sound_table.hpp"

namespace engine {
namespace {

using Repeat = AudioEngine::Repeat;

// The mixer on SDL's dummy output, which mixes on its own thread in real time as a device
// would, but makes no sound.
class SdlMixerAudioEngineTest : public ::testing::Test {
protected:
    SdlMixerAudioEngineTest()
        : table(sounds.add("/assets/sound/tick.wav", testing::SoundTable::toneWav(20))
                    .add("/assets/sound/broken.mp3", "not a sound at all")
                    .table()),
          loader(table) {
        // Set before any engine exists, since the tests create theirs after the fixture is built.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // The order of these members matters: `table` refers into `sounds`, and `loader` is built over
    // `table`.
    testing::SoundTable sounds;
    const AssetTable& table;
    AssetLoader loader;
    GameExecutor game;
};

TEST_F(SdlMixerAudioEngineTest, TheEndOfASoundArrivesOnTheGameThread) {
    SdlMixerAudioEngine audio(loader, game.executor());
    int ends = 0;
    std::thread::id endedOn;
    audio.play(audio.decode("./assets/sound/tick.wav"), audio.createGain(0.5), Repeat::ONCE, [&] {
        // A plain int is enough, because the callback runs on the thread that polls.
        ++ends;
        endedOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(pollUntil(game, [&] { return ends > 0; }));
    EXPECT_EQ(endedOn, std::this_thread::get_id());
    // Another 50 ms of polling gives a wrongly repeated end time to arrive.
    game.runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(ends, 1);
}

TEST_F(SdlMixerAudioEngineTest, AStoppedLoopEndsOnceAndItsChannelIsUsedAgain) {
    SdlMixerAudioEngine audio(loader, game.executor());
    const auto tick = audio.decode("./assets/sound/tick.wav");
    auto gain = audio.createGain(1);
    int ends = 0;
    // More loops than the mixer starts with channels, each stopped and replaced in turn.
    for (int i = 0; i < 100; ++i) {
        auto loop = audio.play(tick, gain, Repeat::LOOP, [&ends] { ++ends; });
        gain->setValue(0.5);
        loop->stop();
        // The second stop must add no end of its own, or the total would pass 100.
        loop->stop();
    }
    ASSERT_TRUE(pollUntil(game, [&] { return ends == 100; }));
    game.runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(ends, 100);
}

TEST_F(SdlMixerAudioEngineTest, FilesThatAreNotSoundsAreRefused) {
    SdlMixerAudioEngine audio(loader, game.executor());
    // broken.mp3 is in the table but holds text, while missing.mp3 has no entry. Callers get the
    // same AudioError for both.
    EXPECT_THROW(audio.decode("./assets/sound/broken.mp3"), AudioError);
    EXPECT_THROW(audio.decode("./assets/sound/missing.mp3"), AudioError);
    EXPECT_THROW(audio.stream("./assets/sound/missing.mp3", audio.createGain(1)), AudioError);
}

TEST_F(SdlMixerAudioEngineTest, OneOutputAtATime) {
    SdlMixerAudioEngine audio(loader, game.executor());
    // `audio` is still alive here, which is why the second engine is refused.
    EXPECT_THROW(SdlMixerAudioEngine(loader, game.executor()), AudioError);
}

TEST_F(SdlMixerAudioEngineTest, NoAudioDriverIsAnErrorNotACrash) {
    // No SDL driver has the name "none", so opening the output fails. The later attempt with
    // "dummy" shows that a failed constructor leaves nothing behind to block the next engine.
    setenv("SDL_AUDIODRIVER", "none", 1);
    EXPECT_THROW(SdlMixerAudioEngine(loader, game.executor()), AudioError);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NO_THROW(SdlMixerAudioEngine(loader, game.executor()));
}

TEST_F(SdlMixerAudioEngineTest, TheShippedLoopsDecodeAndTheMusicStreams) {
    const AssetTable packed(embeddedAssets());
    AssetLoader content(packed);
    SdlMixerAudioEngine audio(content, game.executor());
    auto gain = audio.createGain(0.8);
    for (const char* path : {"./assets/sound/rain.mp3", "./assets/sound/rain_idle.mp3",
                             "./assets/sound/roof.mp3", "./assets/sound/get_coins.mp3"}) {
        // Each loop is stopped as soon as it starts, so this covers decoding and starting, not
        // playing to the end.
        EXPECT_NO_THROW(audio.play(audio.decode(path), gain, Repeat::LOOP)->stop()) << path;
    }
    EXPECT_NO_THROW(audio.stream("./assets/radio/bgm.mp3", gain)->stop());
}

}  // namespace
}  // namespace engine
