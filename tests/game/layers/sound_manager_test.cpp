/*
 * Drives a SoundManager over a recording audio engine and checks which loops and effects it
 * starts, stops or skips. A test brings the manager up through the fixture's `init`, walks it
 * through game states with `go`, and then reads either the sounds still playing or the log of
 * events. The log grows until `forget` empties it, so a test that cares about one step clears it
 * just before that step. Start and stop order matters throughout, because the expected lists are
 * compared element by element.
 */
#include "game/layers/sound_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/headless_app.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The manager is given paths with a leading "./", while the content table names the same file from
// "/assets" on, as the partial content in the last test shows.
constexpr const char* RAIN = "./assets/sound/rain.mp3";
constexpr const char* RAIN_IDLE = "./assets/sound/rain_idle.mp3";
constexpr const char* ROOF = "./assets/sound/roof.mp3";
constexpr const char* COINS = "./assets/sound/get_coins.mp3";
constexpr const char* TYPING = "./assets/sound/Keyboard_typing.mp3";

// The sound manager over the recording engine, on virtual time.
class SoundManagerTest : public ::testing::Test {
protected:
    // The sounds go in before `restart`, because `table()` covers only the files added before it
    // is called.
    SoundManagerTest() {
        testing::addSounds(content);
        restart();
    }

    // A new manager on a new runtime, over `table` or the test's content.
    void restart(const engine::AssetTable* table = nullptr) {
        // The old manager was built on the old app's audio engine, so it has to go before the next
        // line destroys that app.
        sounds.reset();
        app = std::make_unique<testing::HeadlessApp>(table ? *table : content.table());
        sounds = std::make_unique<SoundManager>(app->app.audio);
    }

    // The ASSERT ends only this helper, not the test that called it: after a failed start the
    // failure is recorded and the caller's next lines still run.
    void init(bool soundEnabled, double volume = SoundManager::DEFAULT_VOLUME) {
        const auto ready =
            testing::TaskOutcome::launch(app->game.executor(), sounds->init(soundEnabled, volume));
        // Loading runs as a task on the executor, so `ready` is read only after settling.
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
    }

    // Each state in turn, with the work it starts run in between, as frames would.
    void go(std::initializer_list<GameState> states) {
        for (const GameState state : states) {
            sounds->setState(state);
            app->settle();
        }
    }

    // The loops heard now, in the order they started.
    std::vector<std::string> loops() const {
        // One-shot effects can be sounding too, so only entries marked as loops are taken.
        std::vector<std::string> paths;
        for (const auto& sound : app->audio.sounding()) {
            if (sound.loop) {
                paths.push_back(sound.path);
            }
        }
        return paths;
    }

    // "sound" events since the last `forget`, as "action path".
    std::vector<std::string> soundEvents() const {
        // The engine also logs "gain" events when a volume changes. They are left out here, so a
        // volume change never shows up as a start or a stop.
        std::vector<std::string> seen;
        for (const auto& event : app->audio.events()) {
            if (event.event == "sound") {
                seen.push_back(event.fields["action"].get<std::string>() + " " +
                               event.fields["path"].get<std::string>());
            }
        }
        return seen;
    }
    // Empties the log only. Sounds already playing go on, and `loops` still lists them.
    void forget() { app->audio.clearEvents(); }

    // Members are destroyed in reverse order: the manager before the app whose audio it uses, and
    // the app before the content its table came from. Keep this order when adding fields.
    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<SoundManager> sounds;
};

// The first loop comes from `init` alone, with no state set yet. The states that follow share that
// set of sounds, so the log must stay empty while the rain is still listed as playing.
TEST_F(SoundManagerTest, ThePlainRainStartsAtInitAndPlaysOnThroughTheStreetStates) {
    init(true);
    EXPECT_THAT(soundEvents(), ElementsAre(std::string("loop ") + RAIN));
    forget();
    go({GameState::ACTIVE, GameState::DIALOGUE_SCENE, GameState::BATTLE_SCENE, GameState::ACTIVE,
        GameState::IDLE, GameState::ACTIVE});
    EXPECT_THAT(soundEvents(), IsEmpty()) << "no break, no restart";
    EXPECT_THAT(loops(), ElementsAre(RAIN));
}

// The old set stops before the new one starts, in both directions. Leaving the idle view must stop
// both of its loops, not just the rain.
TEST_F(SoundManagerTest, TheIdleViewSwapsThePlainRainForRainIdleAndRoofTogether) {
    init(true);
    forget();
    go({GameState::IDLE_SCENE});
    EXPECT_THAT(soundEvents(),
                ElementsAre(std::string("stop ") + RAIN, std::string("loop ") + RAIN_IDLE,
                            std::string("loop ") + ROOF));
    forget();
    go({GameState::ACTIVE});
    EXPECT_THAT(soundEvents(),
                ElementsAre(std::string("stop ") + RAIN_IDLE, std::string("stop ") + ROOF,
                            std::string("loop ") + RAIN));
}

// One row of the table below: the states passed through after `init`, the state then entered, and
// the loops expected there in the order they start.
struct Transition {
    std::vector<GameState> before;
    GameState to;
    std::vector<std::string> heard;
};

// An empty `before` enters the state straight after `init`, when the plain rain is playing. The
// row from IDLE_SCENE to ROOM_SCENE, for example, must end with both idle loops stopped, and the
// one from ROOM_SCENE to IDLE_SCENE must start them out of silence.
TEST_F(SoundManagerTest, EveryStateChangePlaysTheSetOfTheNewState) {
    const std::vector<std::string> normal = {RAIN};
    const std::vector<std::string> idle = {RAIN_IDLE, ROOF};
    const std::vector<std::string> none;
    const std::vector<Transition> table = {
        {{}, GameState::ROOM_SCENE, none},
        {{}, GameState::SHOP_SCENE, none},
        {{GameState::IDLE_SCENE}, GameState::ROOM_SCENE, none},
        {{GameState::IDLE_SCENE}, GameState::SHOP_SCENE, none},
        {{GameState::ROOM_SCENE}, GameState::SHOP_SCENE, none},
        {{GameState::ROOM_SCENE}, GameState::IDLE_SCENE, idle},
        {{GameState::ROOM_SCENE}, GameState::IDLE, normal},
        {{GameState::SHOP_SCENE}, GameState::IDLE_SCENE, idle},
        {{GameState::SHOP_SCENE}, GameState::ACTIVE, normal},
        {{GameState::IDLE_SCENE}, GameState::DIALOGUE_SCENE, normal},
        {{GameState::ACTIVE}, GameState::IDLE_SCENE, idle},
        {{}, GameState::BATTLE_SCENE, normal},
    };
    for (const Transition& row : table) {
        SCOPED_TRACE(::testing::Message()
                     << "to " << toString(row.to) << " after " << row.before.size() << " step(s)");
        // Each row gets a fresh manager, so that loops left by the row before cannot be mistaken
        // for its result.
        restart();
        init(true);
        for (const GameState state : row.before) {
            go({state});
        }
        go({row.to});
        // Each sound at most once, and just the set of the state.
        EXPECT_EQ(loops(), row.heard);
    }
}

// Clearing the log inside the room drops the rain's first start and its stop, so the single event
// left is the restart on the way out.
TEST_F(SoundManagerTest, LeavingTheRoomStartsThePlainRainOnce) {
    init(true);
    go({GameState::ROOM_SCENE});
    forget();
    go({GameState::IDLE});
    EXPECT_THAT(soundEvents(), ElementsAre(std::string("loop ") + RAIN));
}

// The log is never cleared here, so it proves that neither `init` nor a state change touched the
// engine, not even with a stop.
TEST_F(SoundManagerTest, SoundOffAtStartPlaysNothingUntilSwitchedOn) {
    init(false);
    go({GameState::ACTIVE, GameState::IDLE_SCENE, GameState::ROOM_SCENE, GameState::IDLE});
    EXPECT_THAT(soundEvents(), IsEmpty());
    EXPECT_FALSE(sounds->isSoundEnabled());
}

// A state set while sound is off is remembered: after IDLE_SCENE, switching on starts RAIN_IDLE
// and ROOF rather than the plain rain. `toggleSound` returns the new setting, true for on, and
// switching off must silence whatever had started.
TEST_F(SoundManagerTest, SwitchingSoundOnStartsTheSetOfTheState) {
    const std::vector<std::pair<GameState, std::vector<std::string>>> table = {
        {GameState::IDLE_SCENE, {RAIN_IDLE, ROOF}},
        {GameState::ACTIVE, {RAIN}},
        {GameState::ROOM_SCENE, {}},
        {GameState::SHOP_SCENE, {}},
    };
    for (const auto& [state, heard] : table) {
        SCOPED_TRACE(toString(state));
        restart();
        init(false);
        go({state});
        EXPECT_TRUE(sounds->toggleSound());
        app->settle();
        EXPECT_EQ(loops(), heard);
        EXPECT_FALSE(sounds->toggleSound());
        app->settle();
        EXPECT_THAT(loops(), IsEmpty());
    }
}

// Switching on in a silent state starts nothing by itself. The one event in the whole log must
// therefore come from leaving the room; a second would mean that both the switch and the state
// change had started the rain.
TEST_F(SoundManagerTest, SwitchedOnInTheRoomThenLeavingStartsExactlyOneRain) {
    init(false);
    go({GameState::ROOM_SCENE});
    sounds->toggleSound();
    go({GameState::IDLE});
    EXPECT_THAT(soundEvents(), ElementsAre(std::string("loop ") + RAIN));
}

// Nothing is settled between the two switches or before the check, so the stop and the new start
// have to happen inside the calls themselves.
TEST_F(SoundManagerTest, SwitchingSoundOffAndOnRestartsTheRainFromItsStart) {
    init(true);
    go({GameState::ACTIVE});
    forget();
    sounds->toggleSound();
    sounds->toggleSound();
    EXPECT_THAT(soundEvents(),
                ElementsAre(std::string("stop ") + RAIN, std::string("loop ") + RAIN));
    EXPECT_THAT(loops(), ElementsAre(RAIN));
}

// The pair 0.3, 0.3 appears twice on purpose: the second call changes nothing, yet the listener
// must hear of it. With 1.5 stored as 1.0 and -0.2 as 0.0, it is told the clamped value and not
// the one given.
TEST_F(SoundManagerTest, VolumeIsClampedAndTheListenerToldEveryTime) {
    init(true, 0.5);
    std::vector<double> told;
    sounds->setOnVolumeChange([&told](double volume) { told.push_back(volume); });
    const std::vector<std::pair<double, double>> table = {{1.5, 1.0}, {-0.2, 0.0}, {0.3, 0.3},
                                                          {0.3, 0.3}, {1.0, 1.0},  {0.0, 0.0}};
    std::vector<double> expected;
    for (const auto& [given, stored] : table) {
        sounds->setVolume(given);
        EXPECT_EQ(sounds->getVolume(), stored) << given;
        // Only the rain plays here. The count is asserted first because the next line indexes the
        // list.
        ASSERT_EQ(app->audio.sounding().size(), 1U);
        EXPECT_EQ(app->audio.sounding()[0].volume, stored) << "the rain is heard at once at it";
        expected.push_back(stored);
    }
    EXPECT_EQ(told, expected);
}

// The second check reads the volume of the loop that `init` started, so clamping has to come
// before that start.
TEST_F(SoundManagerTest, AnInitialVolumeOutOfRangeIsClampedToo) {
    init(true, 7);
    EXPECT_EQ(sounds->getVolume(), 1.0);
    EXPECT_EQ(app->audio.sounding()[0].volume, 1.0);
}

// Volume zero is not the same as sound off: the setting stays on, the rain keeps its place, and an
// effect is still started, with a recorded volume of 0.
TEST_F(SoundManagerTest, AtVolumeZeroTheLoopsRunSilentlyAndEffectsStillStart) {
    init(true);
    sounds->setVolume(0);
    EXPECT_TRUE(sounds->isSoundEnabled());
    EXPECT_THAT(loops(), ElementsAre(RAIN));
    forget();
    sounds->playFreshClip(COINS);
    ASSERT_EQ(app->audio.events().size(), 1U);
    EXPECT_EQ(app->audio.events()[0].fields["volume"], 0.0);
}

TEST_F(SoundManagerTest, AnEffectPlaysAtTheVolumeOfItsStartOutsideTheMasterGain) {
    init(true, 0.6);
    // The first event is the start of the rain, and its "gain" field tells which gain it plays
    // through. The value is copied because `forget` clears the log.
    const json rainGain = app->audio.events()[0].fields["gain"];
    forget();
    sounds->playFreshClip(COINS);
    const json coin = app->audio.events().at(0).fields;
    EXPECT_EQ(coin["action"], "play");
    EXPECT_EQ(coin["volume"], 0.6);
    EXPECT_NE(coin["gain"], rainGain);
    sounds->setVolume(0.2);
    // The effect started at 0.6. Lowering the volume to 0.2 may move the rain's gain but not the
    // effect's, so a gain event naming another gain fails the test.
    for (const auto& event : app->audio.events()) {
        if (event.event == "gain") {
            EXPECT_EQ(event.fields["gain"], rainGain) << "only the loops follow the volume";
        }
    }
}

TEST_F(SoundManagerTest, EffectsAreSkippedWhileSoundIsOffOrTheirFileIsMissing) {
    init(false);
    auto typing = sounds->makeEffect(TYPING, SoundEffect::Way::RESTARTED_CLIP);
    sounds->playFreshClip(COINS);
    typing.play();
    sounds->toggleSound();
    // Switching sound on has just started the rain. Clearing that event leaves only what the two
    // attempts with a missing file might add.
    forget();
    sounds->playFreshClip("./assets/sound/missing.mp3");
    auto missing =
        sounds->makeEffect("./assets/sound/missing.mp3", SoundEffect::Way::PRELOADED_COPY);
    missing.play();
    EXPECT_THAT(soundEvents(), IsEmpty());
}

// The second `typing.play()` stops the first before it starts again, giving play, stop, play. The
// copies log two plays with no stop between them, so both can be heard together.
TEST_F(SoundManagerTest, ARestartedClipCutsItsPreviousPlayAndCopiesOverlap) {
    init(true);
    auto typing = sounds->makeEffect(TYPING, SoundEffect::Way::RESTARTED_CLIP);
    auto sword = sounds->makeEffect(COINS, SoundEffect::Way::PRELOADED_COPY);
    forget();
    typing.play();
    typing.play();
    sword.play();
    sword.play();
    EXPECT_THAT(soundEvents(),
                ElementsAre(std::string("play ") + TYPING, std::string("stop ") + TYPING,
                            std::string("play ") + TYPING, std::string("play ") + COINS,
                            std::string("play ") + COINS));
}

// An engine that runs out of voices when told to.
class RefusingAudioEngine : public engine::RecordingAudioEngine {
public:
    using RecordingAudioEngine::RecordingAudioEngine;
    bool refuse = false;

protected:
    // Throws before reaching the base class, so a refused sound is neither logged nor listed as
    // sounding. Otherwise the call is passed on unchanged, with the buffer, gain and handler moved
    // along.
    Playback startPlayback(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded) override {
        if (refuse) {
            throw engine::AudioError("every voice is in use");
        }
        return RecordingAudioEngine::startPlayback(std::move(buffer), std::move(gain), repeat,
                                                   std::move(onEnded));
    }
};

// The engine accepts sounds during `init`, so the rain is playing when refusals begin. Entering
// the idle view then stops the rain and fails to start its own loops, which leaves silence but no
// exception. The later change to ACTIVE starts the rain, so an earlier failure must not block new
// starts.
TEST_F(SoundManagerTest, ASoundThatCannotStartIsSkippedAndTheNextChangeTriesAgain) {
    RefusingAudioEngine refusing(app->assets, app->game.executor());
    SoundManager manager(refusing);
    const auto ready = testing::TaskOutcome::launch(app->game.executor(), manager.init(true));
    app->settle();
    ASSERT_TRUE(ready->done && !ready->failed());
    refusing.refuse = true;
    EXPECT_NO_THROW(manager.setState(GameState::IDLE_SCENE));
    EXPECT_NO_THROW(manager.playFreshClip(COINS));
    EXPECT_THAT(refusing.sounding(), IsEmpty());
    refusing.refuse = false;
    manager.setState(GameState::ACTIVE);
    ASSERT_EQ(refusing.sounding().size(), 1U);
    EXPECT_EQ(refusing.sounding()[0].path, RAIN);
}

// Sound is switched twice so that both settings are passed through before `init`. The volume is
// still stored, although there is no loop yet to apply it to.
TEST_F(SoundManagerTest, NothingStartsBeforeInit) {
    go({GameState::ACTIVE, GameState::IDLE_SCENE});
    sounds->toggleSound();
    sounds->toggleSound();
    sounds->setVolume(0.4);
    EXPECT_THAT(soundEvents(), IsEmpty());
    EXPECT_EQ(sounds->getVolume(), 0.4);
}

// Only one of the loop files exists, so loading the others makes the task fail. The rain that
// could be loaded must not start on its own either.
TEST_F(SoundManagerTest, InitFailsWhenALoopCannotBeLoaded) {
    testing::MemoryAssets partial;
    partial.add("/assets/sound/rain.mp3", "MP3 frames");
    restart(&partial.table());
    const auto ready = testing::TaskOutcome::launch(app->game.executor(), sounds->init(true));
    app->settle();
    ASSERT_TRUE(ready->done);
    EXPECT_TRUE(ready->failed());
    EXPECT_THAT(loops(), IsEmpty());
}

}  // namespace
}  // namespace game
