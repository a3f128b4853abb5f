/*
 * Checks the two engines that make no sound, RecordingAudioEngine and SilentAudioEngine. Both
 * accept the usual calls and post the end of a play-once sound to the game executor, so callbacks
 * run when the test polls. The recording engine also turns starts, stops and gain changes into
 * events, which it keeps or passes to a sink, and lists what is sounding now. Most tests drive it
 * through one sequence of calls and compare the events, that list or the number of ends.
 */
#include "engine/audio/silent_audio_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/assets/asset_loader.hpp"
#include "engine/async/game_executor.hpp"
#include "engine/audio/recording_audio_engine.hpp"
#include "tests/engine/audio/sound_table.hpp"

namespace engine {
namespace {

using Sounding = RecordingAudioEngine::Sounding;
using Repeat = AudioEngine::Repeat;
using nlohmann::json;

class RecordingAudioEngineTest : public ::testing::Test {
protected:
    // The bodies are plain text, not MP3 data. That is enough here, because these engines ask only
    // that the path be in the content.
    RecordingAudioEngineTest()
        : table(sounds.add("/index.html", "<html></html>")
                    .add("/assets/sound/rain.mp3", "frames")
                    .add("/assets/sound/coin.mp3", "frames")
                    .add("/assets/radio/bgm.mp3", "frames")
                    .add("/assets/radio/bgm2.mp3", "frames")
                    .table()),
          loader(table),
          audio(std::make_unique<RecordingAudioEngine>(loader, game.executor())) {}

    // Events of one kind, fields only.
    std::vector<json> events(std::string_view kind) const {
        std::vector<json> found;
        for (const auto& event : audio->events()) {
            if (event.event == kind) {
                found.push_back(event.fields);
            }
        }
        return found;
    }

    // `table` refers into `sounds` and `loader` is built over `table`, so keep this order.
    testing::SoundTable sounds;
    const AssetTable& table;
    AssetLoader loader;
    GameExecutor game;
    // Held by pointer so that a test can replace the engine with one that has a sink, or destroy
    // it early.
    std::unique_ptr<RecordingAudioEngine> audio;
};

TEST_F(RecordingAudioEngineTest, DecodesOnlySoundsInTheContent) {
    // The sound keeps the path as it was requested, with "./", not the "/assets/..." form of the
    // table.
    EXPECT_EQ(audio->decode("./assets/sound/rain.mp3")->path(), "./assets/sound/rain.mp3");
    EXPECT_THROW(audio->decode("./assets/sound/missing.mp3"), AudioError);
    EXPECT_THROW(audio->stream("./assets/radio/missing.mp3", audio->createGain(1)), AudioError);
}

TEST_F(RecordingAudioEngineTest, RecordsStartsStopsAndGainChanges) {
    auto gain = audio->createGain(0.8);
    auto rain = audio->play(audio->decode("./assets/sound/rain.mp3"), gain, Repeat::LOOP);
    gain->setValue(0.25);
    rain->stop();
    // The repeated stop must leave no trace: the expected list has a single "stop" for the rain.
    rain->stop();
    audio->play(audio->decode("./assets/sound/coin.mp3"), audio->createGain(0.5), Repeat::ONCE);

    // The test does not fix the first gain's id but reads it from the first event. The gain
    // created next must then have the id one higher.
    const json gainId = events("sound")[0]["gain"];
    EXPECT_EQ(events("sound"), (std::vector<json>{
                                   {{"action", "loop"},
                                    {"path", "./assets/sound/rain.mp3"},
                                    {"volume", 0.8},
                                    {"gain", gainId}},
                                   {{"action", "stop"}, {"path", "./assets/sound/rain.mp3"}},
                                   {{"action", "play"},
                                    {"path", "./assets/sound/coin.mp3"},
                                    {"volume", 0.5},
                                    {"gain", gainId.get<int>() + 1}},
                               }));
    // Only the change to 0.25 is a gain event. The starting volume of 0.8 appears in the "loop"
    // event instead.
    EXPECT_EQ(events("gain"), (std::vector<json>{{{"gain", gainId}, {"volume", 0.25}}}));
}

// Given a sink, the events go to it alone: a runner going for days must not also keep them.
TEST_F(RecordingAudioEngineTest, ASinkTakesTheEventsAndNoneAreKept) {
    std::vector<std::string> told;
    audio = std::make_unique<RecordingAudioEngine>(
        loader, game.executor(),
        [&told](std::string_view event, const json&) { told.emplace_back(event); });
    auto gain = audio->createGain(0.8);
    audio->play(audio->decode("./assets/sound/rain.mp3"), gain, Repeat::LOOP)->stop();
    gain->setValue(0.5);
    // These are the start, the stop and the gain change. The last one is told even though the loop
    // using that gain has already stopped.
    EXPECT_EQ(told, (std::vector<std::string>{"sound", "sound", "gain"}));
    EXPECT_THAT(audio->events(), ::testing::IsEmpty());
}

TEST_F(RecordingAudioEngineTest, EveryLoopThroughAGainFollowsItsChanges) {
    auto gain = audio->createGain(0.8);
    auto rain = audio->play(audio->decode("./assets/sound/rain.mp3"), gain, Repeat::LOOP);
    auto music = audio->stream("./assets/radio/bgm.mp3", gain);
    gain->setValue(0.1);
    // Both entries show the new 0.1, not the 0.8 they started with, and stand in the order they
    // were started. The stream carries the same `true` as the loop without asking for
    // Repeat::LOOP.
    EXPECT_EQ(audio->sounding(), (std::vector<Sounding>{{"./assets/sound/rain.mp3", true, 0.1},
                                                        {"./assets/radio/bgm.mp3", true, 0.1}}));
}

TEST_F(RecordingAudioEngineTest, APlayOnceEndsOnTheExecutorNeverInsideTheCall) {
    int ends = 0;
    audio->play(audio->decode("./assets/sound/coin.mp3"), audio->createGain(1), Repeat::ONCE,
                [&ends] { ++ends; });
    // Still zero, because play() only queues the end. A caller can therefore store the returned
    // handle before its callback runs.
    EXPECT_EQ(ends, 0);
    game.poll();
    EXPECT_EQ(ends, 1);
    // A sound that has ended leaves the list without anyone calling stop().
    EXPECT_THAT(audio->sounding(), ::testing::IsEmpty());
}

TEST_F(RecordingAudioEngineTest, AStoppedLoopReportsItsEndOnce) {
    int ends = 0;
    auto rain = audio->play(audio->decode("./assets/sound/rain.mp3"), audio->createGain(1),
                            Repeat::LOOP, [&ends] { ++ends; });
    game.poll();
    EXPECT_EQ(ends, 0) << "a loop plays on until stopped";
    // Two stops queue one end between them, and the poll below delivers it.
    rain->stop();
    rain->stop();
    EXPECT_EQ(ends, 0) << "the end is delivered later, not inside stop";
    game.poll();
    EXPECT_EQ(ends, 1);
}

TEST_F(RecordingAudioEngineTest, ANewStreamReplacesThePlayingOne) {
    auto gain = audio->createGain(1);
    auto first = audio->stream("./assets/radio/bgm.mp3", gain);
    auto second = audio->stream("./assets/radio/bgm2.mp3", gain);
    // Only one stream plays at a time: bgm2 stands alone although `first` was never stopped and
    // its handle is still held.
    EXPECT_EQ(audio->sounding(), (std::vector<Sounding>{{"./assets/radio/bgm2.mp3", true, 1}}));
    first->stop();
    EXPECT_EQ(audio->sounding().size(), 1U) << "stopping the replaced stream again does nothing";
}

TEST_F(RecordingAudioEngineTest, HandlesOutlivingTheEngineDoNothing) {
    int ends = 0;
    auto gain = audio->createGain(1);
    auto rain = audio->play(audio->decode("./assets/sound/rain.mp3"), gain, Repeat::LOOP,
                            [&ends] { ++ends; });
    // This sound's end is already queued when the engine goes away, and it must be dropped as
    // well.
    audio->play(audio->decode("./assets/sound/coin.mp3"), gain, Repeat::ONCE, [&ends] { ++ends; });
    audio.reset();
    // The handles stay valid objects after the reset, so these calls must neither crash nor queue
    // an end. The poll then runs whatever was left over.
    rain->stop();
    gain->setValue(0.5);
    game.poll();
    EXPECT_EQ(ends, 0);
}

TEST(SilentAudioEngineTest, PlaysAsIfItHadADevice) {
    testing::SoundTable sounds;
    // The table is a reference into `sounds`, which therefore has to outlive the loader and the
    // engine.
    const AssetTable& table = sounds.add("/assets/sound/coin.mp3", "frames").table();
    AssetLoader loader(table);
    GameExecutor game;
    SilentAudioEngine audio(loader, game.executor());
    bool ended = false;
    auto gain = audio.createGain(0.5);
    gain->setValue(0.7);
    // The gain holds the value it was last given, although nothing is mixed with it.
    EXPECT_EQ(gain->value(), 0.7);
    audio.play(audio.decode("./assets/sound/coin.mp3"), gain, Repeat::ONCE,
               [&ended] { ended = true; });
    game.poll();
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace engine
