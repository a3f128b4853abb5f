/*
 * Puts the room scene through presses, frames and sound endings on a game thread that the test
 * pumps by hand, then compares pictures, sounds, stamina and stored values. The fixture's start()
 * must come first: it builds a new game over the given save values and waits for the scene's init.
 * enter() then shows the room, and press() sends one pointer event and runs the work it caused.
 * Sounds go to an engine that keeps a record of every voice and ends a one-shot when told to,
 * which lets a test step in between the radio's noise and its music.
 */
#include "game/scenes/room_scene.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/stage.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/save_data_manager.hpp"
#include "game/ui/ui_status.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/game/fake_host.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_store.hpp"
#include "tests/game/task_outcome.hpp"
#include "tests/game/test_content.hpp"

namespace game {
namespace {

using nlohmann::json;
using Sound = engine::AudioEngine;
constexpr double FRAME_MS = 1000.0 / 60;
constexpr const char* NOISE = "./assets/radio/radio_noise.mp3";
constexpr const char* RAIN = "./assets/sound/rain_room.mp3";
constexpr const char* COINS = "./assets/sound/get_coins.mp3";

// An audio engine whose sounds played once end only when the test says so, and whose files
// fail to decode or stream on request: the radio's start can be stopped at every step.
class HeldAudioEngine : public engine::AudioEngine {
public:
    // One started sound. It stays in the list after it has ended, because starts() counts past
    // sounds too; the list and the playback handle share it, so a stop through the handle shows in
    // the list.
    struct Voice {
        std::string path;
        std::string how;  // "once", "loop" or "stream"
        // This is the caller's own gain object and not a copy of its value, so a volume set after
        // the start is what sounding() reports.
        std::shared_ptr<engine::AudioGain> gain;
        // Empty for streams. It is moved out when the sound ends, so it can run at most once.
        EndHandler onEnded;
        bool ended = false;
    };
    // A snapshot of a voice by value. Tests compare whole lists of these, so path, manner of
    // playing, volume and order are checked together.
    struct Sounding {
        std::string path;
        std::string how;
        double volume;
        // Volumes are compared exactly, without tolerance: a test expecting 0.3 needs the very
        // double that was set.
        bool operator==(const Sounding&) const = default;
        // GoogleTest finds this by argument lookup and uses it when a comparison of snapshots
        // fails, in place of a dump of bytes.
        friend void PrintTo(const Sounding& sound, std::ostream* out) {
            *out << sound.how << " " << sound.path << " at " << sound.volume;
        }
    };

    explicit HeldAudioEngine(engine::Executor gameExecutor) : executor(std::move(gameExecutor)) {}

    // The buffer holds nothing but its path, which startPlayback reads back to name the voice. A
    // path listed in `failing` throws here, before any voice exists.
    Buffer decode(std::string_view path) override {
        check(path);
        return std::make_shared<engine::SoundBuffer>(std::string(path));
    }
    Gain createGain(double value) override { return std::make_shared<Gain_>(value); }
    // There is one stream at a time: starting another ends the one before. The path is checked
    // first, so a stream that fails to start leaves the earlier one sounding and adds no voice.
    Playback stream(std::string_view path, Gain gain) override {
        check(path);
        for (auto& voice : voices) {
            if (voice->how == "stream") {
                end(voice);
            }
        }
        return start({std::string(path), "stream", std::move(gain), {}});
    }

    // What plays now, in the order it started.
    std::vector<Sounding> sounding() const {
        std::vector<Sounding> now;
        for (const auto& voice : voices) {
            if (!voice->ended) {
                now.push_back({voice->path, voice->how, voice->gain->value()});
            }
        }
        return now;
    }
    // Every start of the path so far.
    int starts(const std::string& path) const {
        // Ended voices are counted as well, so 0 means that the path never sounded since the
        // engine was built.
        int count = 0;
        for (const auto& voice : voices) {
            count += voice->path == path ? 1 : 0;
        }
        return count;
    }
    // The sounds of the path played once come to their end now.
    void finish(const std::string& path) {
        // Loops and streams of the same path are left alone. The end handlers are posted and not
        // called here, so the caller has to settle the app before their effects can be seen.
        for (auto& voice : voices) {
            if (voice->path == path && voice->how == "once") {
                end(voice);
            }
        }
    }

    // Paths must be written just as the code under test passes them, "./" included, since the
    // lookup is by exact text.
    std::set<std::string> failing;

protected:
    // Reached for decoded buffers, while streams go through stream(). A looped voice ends through
    // its handle alone, because finish() looks for "once".
    Playback startPlayback(Buffer buffer, Gain gain, Repeat repeat, EndHandler onEnded) override {
        return start({buffer->path(), repeat == Repeat::LOOP ? "loop" : "once", std::move(gain),
                      std::move(onEnded)});
    }

private:
    class Gain_ : public engine::AudioGain {
    public:
        explicit Gain_(double start) : current(start) {}
        void setValue(double value) override { current = value; }
        double value() const override { return current; }

    private:
        double current;
    };
    // Holds the engine by reference, so it must not be stopped after the engine is gone. That is
    // one reason why start() drops the room before the audio.
    class Handle : public engine::AudioPlayback {
    public:
        Handle(HeldAudioEngine& owner, std::shared_ptr<Voice> sound)
            : engine(owner), voice(std::move(sound)) {}
        // Stopping takes the same path as a natural end, so the end handler is posted for a
        // stopped sound too. Code that waits for the noise is therefore woken in both cases and
        // has to tell them apart itself.
        void stop() override { engine.end(voice); }

    private:
        HeldAudioEngine& engine;
        std::shared_ptr<Voice> voice;
    };

    void check(std::string_view path) const {
        if (failing.contains(std::string(path))) {
            throw engine::AudioError(std::string(path) + ": cannot decode");
        }
    }
    Playback start(Voice voice) {
        voices.push_back(std::make_shared<Voice>(std::move(voice)));
        return std::make_unique<Handle>(*this, voices.back());
    }
    // Ending a voice twice does nothing the second time, so a stop() after finish(), or the other
    // way round, posts no second handler.
    void end(const std::shared_ptr<Voice>& voice) {
        if (voice->ended) {
            return;
        }
        voice->ended = true;
        if (voice->onEnded) {
            // Posting makes the handler run later on the game thread and never inside stop() or
            // finish(). The caller's state is settled by then, and the loops over `voices` are not
            // disturbed by a handler that starts a new sound.
            asio::post(executor, std::move(voice->onEnded));
        }
    }

    engine::Executor executor;
    // Grows with each start and is never trimmed. The voices sit behind shared pointers, so
    // handles stay valid when the vector reallocates.
    std::vector<std::shared_ptr<Voice>> voices;
};

using Heard = std::vector<HeldAudioEngine::Sounding>;

// Where to press each item: a point inside its room rectangle that no later item covers.
engine::PointerEvent pressOn(double x, double y) {
    return {x, y, engine::PointerEvent::PRIMARY};
}
const engine::PointerEvent RADIO = pressOn(90, 110);
const engine::PointerEvent POWER_CELL = pressOn(70, 118);
const engine::PointerEvent PC = pressOn(30, 100);
const engine::PointerEvent EXIT = pressOn(20, 38);

// The room on virtual time over a save file held in memory, with the held audio engine and a
// live stamina the test sets.
class RoomSceneTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::registerPixelFont(); }

    // Builds everything from nothing, so a table test can call it once per case. The counters, the
    // recorded stamina changes and `liveStamina` are not reset here; a test that loops over cases
    // clears the ones it checks.
    void start(const json& saved = json::object(), bool soundOn = true) {
        // A case of a table starts over with a new game.
        room.reset();
        // Objects go in the reverse order of their building, each before the things it was given
        // by reference: room and status before sounds, save data and host, and those before the
        // engines and the app.
        status.reset();
        sounds.reset();
        saveData.reset();
        host.reset();
        roomApp.reset();
        audio.reset();
        app.reset();
        store = {};
        content = {};
        testing::addRoom(content);
        testing::addSounds(content);
        app = std::make_unique<testing::HeadlessApp>(content.table());
        audio = std::make_unique<HeldAudioEngine>(app->game.executor());
        // The stage, pointer, timers and the rest come from the headless app, and only the audio
        // engine is exchanged. Events sent to app->pointer thus reach the room, while its sounds
        // land in the recording engine.
        roomApp = std::make_unique<engine::App>(engine::App{app->stage, app->ticker, app->timers,
                                                            app->assets, *audio, app->pointer,
                                                            app->keys, app->random});
        host = std::make_unique<FakeHost>(app->game.executor());
        store.install(*host, saved);
        saveData = std::make_unique<SaveDataManager>(*host);
        sounds = std::make_unique<SoundManager>(*audio);
        if (!soundOn) {
            sounds->toggleSound();
        }
        // The callback dereferences `room`, which is null until it is built below. Nothing may
        // change the volume before that point.
        sounds->setOnVolumeChange([this](double) { room->updateVolume(); });
        status = std::make_unique<UIStatus>(*roomApp);
        status->init();
        room = std::make_unique<RoomScene>(*roomApp, *host);
        room->setSoundManager(*sounds);
        room->setSaveDataManager(*saveData);
        room->setUIStatus(*status);
        // Reads the member at each call, so a test can set `liveStamina` after entering and the
        // next press sees the new value.
        room->setStaminaSource([this] { return liveStamina; });
        room->setOnStaminaChange([this](double value) { staminaChanges.push_back(value); });
        room->setOnTetrisStart([this] { ++tetrisStarts; });
        ASSERT_TRUE(app->loadSaveData(*saveData));
        // init() is a task and does nothing useful until the executor runs. Settling drives it to
        // its end, and the check needs both flags: a task that still waits is neither done nor
        // failed.
        const auto ready = testing::TaskOutcome::launch(app->game.executor(), room->init());
        app->settle();
        ASSERT_TRUE(ready->done && !ready->failed());
    }

    // The callback merely counts presses of the exit button. The scene stays open until the test
    // itself calls room->exit(), just as its owner would.
    void enter() {
        room->enter([this] { ++exits; });
        app->settle();
    }
    // Settling after the event runs everything the press started, saves and picture removal
    // included. Tests that need a press to overlap other work call pointerDown themselves.
    void press(const engine::PointerEvent& where) {
        app->pointer.pointerDown(where);
        app->settle();
    }
    // A press queued behind the work already waiting on the game thread.
    void pressLater(const engine::PointerEvent& where) {
        asio::post(app->game.executor(), [this, where] { app->pointer.pointerDown(where); });
    }
    // Two steps in one: the noise's end handler is posted, then settling runs it and what follows,
    // up to the start of the track.
    void endNoise() {
        audio->finish(NOISE);
        app->settle();
    }
    // The item pictures in drawing order, by the room rectangle they stand in.
    std::vector<engine::Rect> shownItems() const {
        std::vector<engine::Rect> rects;
        for (const auto& child : room->itemsLayer().children()) {
            // The cast is unchecked, so the items layer may hold pictures and no other kind of
            // node.
            const auto& picture = static_cast<const engine::Picture&>(*child);
            rects.push_back({picture.x(), picture.y(), picture.width(), picture.height()});
        }
        return rects;
    }
    // Everything except the rain, which sounds the whole time the room is open. The coin sound
    // would also appear here, so radio tests do not use a power cell.
    Heard heardRadio() const {
        Heard radio;
        for (const auto& sound : audio->sounding()) {
            if (sound.path != RAIN) {
                radio.push_back(sound);
            }
        }
        return radio;
    }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<HeldAudioEngine> audio;
    std::unique_ptr<engine::App> roomApp;
    std::unique_ptr<FakeHost> host;
    testing::MemoryStore store;
    std::unique_ptr<SaveDataManager> saveData;
    std::unique_ptr<SoundManager> sounds;
    std::unique_ptr<UIStatus> status;
    std::unique_ptr<RoomScene> room;
    // Differs on purpose from any stamina in the save values: a result of 70 after one cell shows
    // that the live figure was used.
    double liveStamina = 50;
    std::vector<double> staminaChanges;
    int tetrisStarts = 0;
    int exits = 0;
};

// Looks the rectangle up in the catalogue, so expected positions follow the catalogue and not
// numbers repeated here. An unknown id gives a default rectangle, which would then fail the
// comparison with the shown pictures.
engine::Rect placeOf(std::string_view id) {
    for (const CatalogueItem& item : ITEM_CATALOGUE) {
        if (item.id == id) {
            const RoomDisplay& d = item.roomDisplay;
            return {d.x, d.y, d.width, d.height};
        }
    }
    return {};
}

TEST_F(RoomSceneTest, ShowsOnlyWhatTheSaveFileOwnsInZOrderAndSurvivesGarbage) {
    const json everything = {{"purchasedItems", {"radio", "pc", "doll", "figure", "skateboard"}},
                             {"itemQuantities", {{"power_cell", 3}}}};
    // The expected ids are listed in drawing order, lowest first. Three power cells still give one
    // picture, so a stackable item appears once or not at all.
    struct Case {
        const char* what;
        json saved;
        std::vector<std::string_view> shown;
    };
    const std::vector<Case> cases = {
        {"everything, equal z in catalogue order",
         everything,
         {"radio", "pc", "doll", "skateboard", "figure", "power_cell"}},
        {"nothing bought", json::object(), {}},
        {"no power cell left", {{"itemQuantities", {{"power_cell", 0}}}}, {}},
        {"a count below zero", {{"itemQuantities", {{"power_cell", -4}}}}, {}},
        {"a count that is not a number",
         {{"purchasedItems", {"radio"}}, {"itemQuantities", {{"power_cell", "lots"}}}},
         {"radio"}},
        {"a count that is not whole", {{"itemQuantities", {{"power_cell", 1.5}}}}, {}},
        {"counts that are not an object", {{"itemQuantities", {1, 2, 3}}}, {}},
        {"unknown ids beside a known one",
         {{"purchasedItems", {"jetpack", "", "doll"}},
          {"itemQuantities", {{"time_machine", 5}, {"power_cell", 1}}}},
         {"doll", "power_cell"}},
        {"owned ids that are not strings", {{"purchasedItems", {1, nullptr}}}, {}},
        {"a stackable id among the one-offs", {{"purchasedItems", {"power_cell"}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.saved);
        enter();
        std::vector<engine::Rect> expected;
        for (std::string_view id : c.shown) {
            expected.push_back(placeOf(id));
        }
        EXPECT_EQ(shownItems(), expected);
        // The rectangles prove what is on the layer and the ids prove what the scene believes is
        // there; both lists must agree in content and order.
        EXPECT_EQ(room->shownItemIds(), c.shown);
    }
}

TEST_F(RoomSceneTest, ItemsAreAddedAllAtOnceAndReEnteringRefillsThem) {
    start({{"purchasedItems", {"radio", "doll"}}});
    // Called directly because the fixture's enter() would settle, and the moment before the
    // pictures arrive would be missed.
    room->enter([] {});
    // Nothing before every picture has loaded.
    EXPECT_TRUE(shownItems().empty());
    app->settle();
    EXPECT_EQ(shownItems().size(), 2u);
    // Leaving and coming back at once: the slower first filling is dropped, nothing doubles.
    room->exit();
    room->enter([] {});
    room->exit();
    room->enter([] {});
    app->settle();
    // Two fillings were begun without settling in between. If both took effect there would be four
    // pictures and not two.
    EXPECT_EQ(shownItems(), (std::vector{placeOf("radio"), placeOf("doll")}));
}

// The stored stamina is 10 while the live one varies. Starting from 60 must give 80, where the
// stored figure would give 30; from 90 the sum of 110 is cut to 100.
TEST_F(RoomSceneTest, APowerCellAddsTwentyCappedAtAHundredAndUsesOneCell) {
    struct Case {
        double live;
        double expected;
    };
    for (const Case c : {Case{90, 100}, Case{60, 80}, Case{100, 100}, Case{0.5, 20.5}}) {
        SCOPED_TRACE(c.live);
        // start() keeps earlier changes, so without this the second case would see two entries.
        staminaChanges.clear();
        start({{"stamina", 10}, {"itemQuantities", {{"power_cell", 2}}}});
        enter();
        liveStamina = c.live;
        press(POWER_CELL);
        EXPECT_EQ(staminaChanges, std::vector{c.expected});
        // The display shows whole numbers rounded down, so 20.5 is kept in the store but reads 20.
        EXPECT_EQ(status->battery(), static_cast<int>(std::floor(c.expected)));
        EXPECT_EQ(store.values["stamina"], c.expected);
        EXPECT_EQ(store.values["itemQuantities"]["power_cell"], 1);
        // Each case has a new audio engine, so the count covers this one press.
        EXPECT_EQ(audio->starts(COINS), 1);
        // One cell is left: its picture stays.
        EXPECT_EQ(shownItems(), std::vector{placeOf("power_cell")});
    }
}

TEST_F(RoomSceneTest, TheLastCellTakesItsPictureAndLeavesTheOthers) {
    start({{"purchasedItems", {"radio", "figure"}}, {"itemQuantities", {{"power_cell", 1}}}});
    enter();
    press(POWER_CELL);
    // The key stays in the store with the value 0 and is not removed, which is the same state as
    // the "no power cell left" case above.
    EXPECT_EQ(store.values["itemQuantities"]["power_cell"], 0);
    EXPECT_EQ(shownItems(), (std::vector{placeOf("radio"), placeOf("figure")}));
    EXPECT_EQ(room->shownItemIds(), (std::vector<std::string_view>{"radio", "figure"}));
    // The press now lands on the room: nothing more is used.
    press(POWER_CELL);
    EXPECT_EQ(staminaChanges.size(), 1u);
}

TEST_F(RoomSceneTest, PressesDuringAPendingSaveAreNotASecondUse) {
    start({{"itemQuantities", {{"power_cell", 1}}}});
    enter();
    // From here the host keeps writes unanswered, so the first use is still waiting for its save
    // when the next two presses come.
    host->hold(game::ops::STORE_SET);
    liveStamina = 40;
    press(POWER_CELL);
    press(POWER_CELL);
    press(POWER_CELL);
    // Answering one write may let the code send the next, so the loop goes on until none is held.
    // A single answer could leave the use half finished.
    while (host->heldCount(game::ops::STORE_SET) > 0) {
        host->answer(game::ops::STORE_SET, nullptr);
        app->settle();
    }
    // One change, 40 + 20. A press counted twice would add an 80 or take the count below zero.
    EXPECT_EQ(staminaChanges, std::vector{60.0});
    EXPECT_EQ(saveData->getItemQuantity("power_cell"), 0);
    EXPECT_EQ(audio->starts(COINS), 1);
    EXPECT_TRUE(shownItems().empty());
}

TEST_F(RoomSceneTest, TheLastCellUsedWhileTheRoomIsRefilledLeavesNoPictureBehind) {
    start({{"purchasedItems", {"doll"}}, {"itemQuantities", {{"power_cell", 1}}}});
    enter();
    // Pressed, then left and entered again before the use and the new pictures have run.
    app->pointer.pointerDown(POWER_CELL);
    room->exit();
    room->enter([] {});
    app->settle();
    // The use goes through although the room was left meanwhile: 50 + 20. The new filling must
    // then notice that the cell is gone, or it would show a picture for a count of 0.
    EXPECT_EQ(staminaChanges, std::vector{70.0});
    EXPECT_EQ(saveData->getItemQuantity("power_cell"), 0);
    EXPECT_EQ(room->shownItemIds(), std::vector<std::string_view>{"doll"});
}

TEST_F(RoomSceneTest, APictureTakesPressesOnItsWholeRectangleAndTheLaterOneWins) {
    start({{"purchasedItems", {"pc", "figure"}}});
    enter();
    // The pictures are transparent throughout; the corner of the PC's rectangle still counts.
    press(pressOn(22, 89));
    // The PC is the item that starts Tetris, so this counter tells which of the two pictures took
    // a press.
    EXPECT_EQ(tetrisStarts, 1);
    // Where the figure (z 90) stands over the PC, the figure takes the press and does nothing.
    press(pressOn(58, 100));
    EXPECT_EQ(tetrisStarts, 1);
    press(PC);
    EXPECT_EQ(tetrisStarts, 2);
}

TEST_F(RoomSceneTest, TheRadioPlaysNoiseThenAStreamedTrackAndTogglesOff) {
    start({{"purchasedItems", {"radio"}}});
    sounds->setVolume(0.5);
    enter();
    // The track is picked by a random draw; a queued 0.5 must lead to bgm2.mp3, as checked below.
    app->random.queue({0.5});
    press(RADIO);
    // "Starting" lasts from the press until the track streams or the start is given up. "Playing"
    // begins where it ends, so the two are not true together.
    EXPECT_TRUE(room->isRadioStarting());
    EXPECT_EQ(heardRadio(), (Heard{{NOISE, "once", 0.5}}));
    endNoise();
    EXPECT_FALSE(room->isRadioStarting());
    EXPECT_TRUE(room->isRadioPlaying());
    EXPECT_EQ(heardRadio(), (Heard{{"./assets/radio/bgm2.mp3", "stream", 0.5}}));
    press(RADIO);
    EXPECT_FALSE(room->isRadioPlaying());
    EXPECT_TRUE(heardRadio().empty());
}

TEST_F(RoomSceneTest, ThePressesAndExitsDuringTheStartLeaveNoMusic) {
    struct Case {
        const char* what;
        // Runs while the noise sounds. It captures the fixture and not its objects, so it works on
        // whatever start() built for the current case.
        std::function<void()> interrupt;
        bool roomLeft;
    };
    const std::vector<Case> cases = {
        {"a press during the noise",
         [this] {
             press(RADIO);
             EXPECT_TRUE(heardRadio().empty()) << "the noise goes silent at once";
             endNoise();
         },
         false},
        {"a press while the track loads",
         [this] {
             // Posts the end of the noise without running it. The press is queued behind it, so
             // one settle runs the handler first and brings the press in while the track is still
             // on its way.
             audio->finish(NOISE);
             pressLater(RADIO);
             app->settle();
         },
         false},
        {"leaving during the noise",
         [this] {
             // The button press only calls back, so the explicit exit() after it is what leaves
             // the room. The noise ending afterwards must not start a track.
             press(EXIT);
             room->exit();
             endNoise();
         },
         true},
        {"leaving while the track loads",
         [this] {
             audio->finish(NOISE);
             // Queued behind the noise's end for the same reason as the late press above, with
             // leaving in its place.
             asio::post(app->game.executor(), [this] { room->exit(); });
             app->settle();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({{"purchasedItems", {"radio"}}});
        enter();
        press(RADIO);
        c.interrupt();
        // A second of virtual time gives a late start the chance to show itself before the checks.
        app->run(1000);
        EXPECT_FALSE(room->isRadioStarting());
        EXPECT_FALSE(room->isRadioPlaying());
        EXPECT_TRUE(heardRadio().empty());
        // No draw is queued in this test, so any of the three tracks could have been picked. All
        // are added up, and ended ones count too, so even a brief start would be caught.
        EXPECT_EQ(audio->starts("./assets/radio/bgm.mp3") +
                      audio->starts("./assets/radio/bgm2.mp3") +
                      audio->starts("./assets/radio/bgm3.mp3"),
                  0);
        if (c.roomLeft) {
            EXPECT_FALSE(room->isActive());
            enter();
        }
        // The next press starts afresh with the noise, then the track.
        press(RADIO);
        EXPECT_EQ(heardRadio().size(), 1u);
        EXPECT_EQ(heardRadio()[0].path, NOISE);
        endNoise();
        EXPECT_TRUE(room->isRadioPlaying());
    }
}

TEST_F(RoomSceneTest, AnUnplayableNoiseOrTrackLeavesTheRadioOffAndReady) {
    for (const char* broken : {NOISE, "./assets/radio/bgm3.mp3"}) {
        SCOPED_TRACE(broken);
        start({{"purchasedItems", {"radio"}}});
        enter();
        // Set after entering, so the loads made by init() and enter() are over and the failure
        // hits the press alone.
        audio->failing = {broken};
        // Every draw that is not queued now gives 0.9, which leads to bgm3.mp3, the track broken
        // in the second case.
        app->random.setOtherwise(0.9);
        press(RADIO);
        // Does nothing in the first case, where the noise failed to start and there is no voice to
        // end.
        audio->finish(NOISE);
        app->settle();
        EXPECT_FALSE(room->isRadioStarting());
        EXPECT_FALSE(room->isRadioPlaying());
        EXPECT_TRUE(heardRadio().empty());
        // Leaving is not hindered, and once the file plays the radio comes on again.
        press(EXIT);
        EXPECT_EQ(exits, 1);
        // The count belongs to the fixture and start() leaves it, so the second case would
        // otherwise read 2.
        exits = 0;
        audio->failing.clear();
        press(RADIO);
        endNoise();
        EXPECT_TRUE(room->isRadioPlaying());
    }
}

TEST_F(RoomSceneTest, WithSoundOffTheRoomIsSilentAndTheRadioDoesNothing) {
    start({{"purchasedItems", {"radio"}}}, false);
    enter();
    press(RADIO);
    EXPECT_FALSE(room->isRadioStarting());
    // Looks at all sounds and not just the radio's: with sound off at entry even the rain is not
    // started.
    EXPECT_TRUE(audio->sounding().empty());
}

TEST_F(RoomSceneTest, SoundSwitchedOffInTheRoomLeavesItsRainButAPressStillSwitchesTheRadioOff) {
    start({{"purchasedItems", {"radio"}}});
    enter();
    press(RADIO);
    endNoise();
    ASSERT_TRUE(room->isRadioPlaying());
    sounds->toggleSound();
    // The room looks at the switch when it is entered and when the radio is pressed.
    EXPECT_EQ(audio->sounding().size(), 2u);
    press(RADIO);
    EXPECT_FALSE(room->isRadioPlaying());
    // 0.8 is the volume when no test has set one. The rain keeps it even though sound is now off.
    EXPECT_EQ(audio->sounding(), (Heard{{RAIN, "loop", 0.8}}));
    // Off, it does not come on again while sound is off.
    press(RADIO);
    EXPECT_FALSE(room->isRadioStarting());
    room->exit();
    enter();
    EXPECT_TRUE(audio->sounding().empty());
}

TEST_F(RoomSceneTest, ComingBackAfterMusicBringsTheRainBackAndTheRadioOff) {
    start({{"purchasedItems", {"radio"}}});
    enter();
    press(RADIO);
    endNoise();
    ASSERT_TRUE(room->isRadioPlaying());
    room->exit();
    EXPECT_TRUE(audio->sounding().empty());
    enter();
    EXPECT_EQ(audio->sounding(), (Heard{{RAIN, "loop", 0.8}}));
    EXPECT_FALSE(room->isRadioPlaying());
}

TEST_F(RoomSceneTest, AVolumeChangeReachesTheRainAndTheRadioAtOnce) {
    start({{"purchasedItems", {"radio"}}});
    enter();
    press(RADIO);
    sounds->setVolume(0.3);
    // The list is read straight after setVolume, without settling, so the change has to reach the
    // running gains within the call. The rain stands first because it started on entry.
    EXPECT_EQ(audio->sounding(), (Heard{{RAIN, "loop", 0.3}, {NOISE, "once", 0.3}}));
    endNoise();
    sounds->setVolume(0.6);
    const Heard now = audio->sounding();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], (HeldAudioEngine::Sounding{RAIN, "loop", 0.6}));
    // The path is left unchecked because the draw was not fixed here.
    EXPECT_EQ(now[1].how, "stream");
    EXPECT_EQ(now[1].volume, 0.6);
}

TEST_F(RoomSceneTest, TheRoomAnimatesAtSixFramesASecondAtMostOneFrameATick) {
    start();
    enter();
    EXPECT_EQ(room->currentFrame(), 0);
    // 1000 / 6 ms is ten frames at 60 Hz.
    for (int i = 0; i < 9; ++i) {
        // The argument counts 60 Hz frames, not milliseconds: 1 stands for 1000 / 60 ms.
        room->update(1);
    }
    EXPECT_EQ(room->currentFrame(), 0);
    // The sum is 10.001 frames and not exactly 10, so rounding in the additions cannot leave it
    // just short of the step.
    room->update(1.001);
    EXPECT_EQ(room->currentFrame(), 1);
    // A whole second in one tick still shows only the next frame; the rest comes one a tick.
    room->update(60);
    EXPECT_EQ(room->currentFrame(), 2);
    for (int i = 0; i < 5; ++i) {
        // Adds no time at all, so the five steps from 2 to 7 come wholly from what was owed.
        room->update(0);
    }
    EXPECT_EQ(room->currentFrame(), 7);
    // The 37th frame is followed by the first.
    for (int i = 0; i < 30; ++i) {
        // Each call brings one step, so 7 + 30 = 37 wraps to 0.
        room->update(10);
    }
    EXPECT_EQ(room->currentFrame(), 0);
    // Entering again starts over at the first frame.
    room->update(10);
    room->exit();
    enter();
    EXPECT_EQ(room->currentFrame(), 0);
    EXPECT_EQ(room->roomPicture().width(), 240);
}

TEST_F(RoomSceneTest, RainDropsKeepTheirLengthAndSpeedAndComeBackAboveTheTop) {
    start();
    enter();
    ASSERT_EQ(room->rainDrops().size(), 30u);
    // A copy, as `auto` drops a reference; the drops move in the update below and the old
    // positions are needed for comparison.
    const auto before = room->rainDrops();
    for (const auto& drop : before) {
        EXPECT_GE(drop.length, 8);
        EXPECT_LT(drop.length, 14);
        EXPECT_GE(drop.speed, 300);
        EXPECT_LT(drop.speed, 450);
    }
    // Every draw from now on is 0.25: a wrapped drop restarts at x 60, just above the top.
    app->random.setOtherwise(0.25);
    // Six ticks are a tenth of a second, hence the factor 0.1 below. At speeds from 300 to under
    // 450 a drop falls between 30 and 45 pixels.
    room->update(6);
    const auto after = room->rainDrops();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].length, before[i].length);
        EXPECT_EQ(after[i].speed, before[i].speed);
        const double fallen = before[i].y + before[i].speed * 0.1;
        // A drop at y 170 with speed 300 would reach 200, past the bottom edge at 192, and so
        // restarts at minus its length. The same drop from y 100 just moves to 130.
        if (fallen > 192) {
            EXPECT_EQ(after[i].y, -after[i].length);
            // The draw of 0.25 times the room's width of 240.
            EXPECT_EQ(after[i].x, 60);
        } else {
            EXPECT_DOUBLE_EQ(after[i].y, fallen);
        }
        // A wrapped drop keeps its graphic, so falling rain creates no new nodes.
        EXPECT_EQ(after[i].graphic, before[i].graphic);
    }
}

TEST_F(RoomSceneTest, HiddenUntilEnteredAndTheExitButtonCallsBack) {
    start();
    EXPECT_FALSE(room->view().visible());
    EXPECT_TRUE(audio->sounding().empty());
    enter();
    EXPECT_TRUE(room->view().visible());
    // Entering puts the view last among the stage's children, above nodes added earlier.
    EXPECT_EQ(app->stage.children().back().get(), &room->view());
    EXPECT_EQ(audio->sounding(), (Heard{{RAIN, "loop", 0.8}}));
    press(EXIT);
    EXPECT_EQ(exits, 1);
    room->exit();
    EXPECT_FALSE(room->view().visible());
    EXPECT_TRUE(audio->sounding().empty());
}

TEST_F(RoomSceneTest, InitFailsWithoutItsPicturesOrRain) {
    for (const char* missing : {"background.png", "main.png", "rain_room.mp3"}) {
        SCOPED_TRACE(missing);
        // Files the named asset under another path and keeps the rest, so exactly one lookup fails
        // in each case.
        const auto unless = [missing](const std::string& path) {
            return path.ends_with(missing) ? "/assets/left-out" : path;
        };
        testing::MemoryAssets partial;
        partial.addPicture(unless("/assets/room/background.png"), 240, 193);
        // The strip is 37 frames of 240 pixels side by side, which is 8880.
        partial.addPicture(unless("/assets/room/main.png"), 8880, 192);
        partial.add(unless("/assets/sound/rain_room.mp3"), "MP3 frames");
        testing::HeadlessApp bare(partial.table());
        FakeHost bareHost(bare.game.executor());
        SaveDataManager bareSave(bareHost);
        SoundManager bareSounds(bare.audio);
        RoomScene bareRoom(bare.app, bareHost);
        bareRoom.setSoundManager(bareSounds);
        bareRoom.setSaveDataManager(bareSave);
        const auto ready = testing::TaskOutcome::launch(bare.game.executor(), bareRoom.init());
        bare.settle();
        // Both flags matter: the missing file has to end the task with an error and not leave it
        // waiting.
        EXPECT_TRUE(ready->done && ready->failed());
    }
}

}  // namespace
}  // namespace game
