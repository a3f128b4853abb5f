/*
 * Plays dialogues through the scene and its speech box in a headless app, one frame of delta 1 at
 * a time. Content is put in memory first, start builds the app and finishes the scene's init, and
 * begin launches a dialogue and waits for the enemy's face. Running it then gathers each line as
 * it completes and counts the calls of the end callback. The tests cover when lines move on by
 * themselves, which face and dialogue are shown, and what stands in for files that are missing or
 * broken.
 */
#include "game/scenes/dialogue_scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/asset_loader.hpp"
#include "engine/audio/recording_audio_engine.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/scenes/speech_box.hpp"
#include "tests/engine/scene/pixel_font.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"
#include "tests/game/task_outcome.hpp"

namespace game {
namespace {

constexpr double FRAME_MS = 1000.0 / 60;
// "Hi", "Yo!", "Go": 7 characters.
constexpr const char* SHORT_DIALOGUE = R"({"dialogues": [{"id": 1, "lines": [
    {"speaker": "enemy", "text": "Hi"},
    {"speaker": "player", "text": "Yo!"},
    {"speaker": "enemy", "text": "Go"}]}]})";

// Reads from the source directory named in the environment, or from the working directory if none
// is set. A file that cannot be opened gives an empty text here rather than an error.
std::string shippedDialogues() {
    const char* source = std::getenv("KORVAN_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/assets/dialogue/battle.json");
    std::ostringstream body;
    body << file.rdbuf();
    return body.str();
}

class DialogueSceneTest : public ::testing::Test {
protected:
    // Runs before the test body, so the font is registered before any speech box is built.
    void SetUp() override { engine::testing::registerPixelFont(); }

    void start(std::optional<std::string> dialogueFile = SHORT_DIALOGUE,
               bool withEnemyFace = true) {
        content.addPicture("/assets/character/gal/face.png", 100, 100);
        // This is the face for enemy kind 2, the kind launchDialogue asks for; leaving it out
        // makes that load fail.
        if (withEnemyFace) {
            content.addPicture("/assets/character/enemy2/face.png", 100, 100);
        }
        content.add("/assets/sound/Keyboard_typing.mp3", "mp3");
        if (dialogueFile) {
            content.add("/assets/dialogue/battle.json", *dialogueFile);
        }
        // The app is built from the content table, so all assets are added above this point.
        app = std::make_unique<testing::HeadlessApp>(content.table());
        audio = std::make_unique<engine::RecordingAudioEngine>(app->assets, app->game.executor());
        sounds = std::make_unique<SoundManager>(*audio);
        scene = std::make_unique<DialogueScene>(app->app);
        scene->setSoundManager(*sounds);
        auto outcome = testing::TaskOutcome::launch(app->game.executor(), scene->init());
        app->settle();
        // In a helper, an ASSERT leaves only the helper; the calling test goes on.
        ASSERT_TRUE(outcome->done);
        ASSERT_FALSE(outcome->failed());
    }

    // A fresh game with nothing in its content yet, for the next case of a table.
    void restart() {
        // Torn down in the reverse of the building order, so that nothing outlives what it was
        // built on.
        scene.reset();
        sounds.reset();
        audio.reset();
        app.reset();
        content = {};
        ends = 0;
        completedLines.clear();
    }

    // Starts a dialogue with enemy kind 2 and lets the face load.
    void begin(bool userActive) {
        launchDialogue(userActive);
        app->settle();
        // The scene becomes active only after the face has loaded, hence the settling first.
        ASSERT_TRUE(scene->isActive());
    }

    void launchDialogue(bool userActive) {
        testing::TaskOutcome::launch(app->game.executor(),
                                     scene->startDialogue(2, userActive, [this] { ++ends; }));
    }

    // `ms` of 60 Hz frames; the text of every line at its completion is written down.
    void run(double ms) {
        // The small tolerance absorbs the rounding of the summed frames. Without it, a run of
        // three frames could come out as four when the sum falls just short.
        for (double t = 0; t < ms - 1e-6; t += FRAME_MS) {
            // Comparing before and after the update records a line once, in the frame that
            // completes it.
            const bool wasComplete = scene->box().isComplete();
            scene->update(1);
            if (!wasComplete && scene->box().isComplete()) {
                completedLines.push_back(scene->box().displayedText());
            }
        }
    }

    // Runs frame by frame until the dialogue ends; the time it took, in ms.
    double runToEnd() {
        double ms = 0;
        // Returns 0 at once if ends is still set from an earlier dialogue, so tests that reuse the
        // scene clear it first. The cap of ten minutes keeps a dialogue that never ends from
        // hanging the test.
        while (ends == 0 && ms < 600000) {
            run(FRAME_MS);
            ms += FRAME_MS;
        }
        return ms;
    }

    // Faces are compared by the address of their image, which relies on the assets giving the same
    // image again for the same path.
    const engine::Image* shownFace() const { return scene->box().faceNode().image().get(); }
    const engine::Image* face(const char* path) const {
        return app->assets.image(path).image.get();
    }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    std::unique_ptr<engine::RecordingAudioEngine> audio;
    std::unique_ptr<SoundManager> sounds;
    std::unique_ptr<DialogueScene> scene;
    int ends = 0;
    std::vector<std::string> completedLines;
};

TEST_F(DialogueSceneTest, IdleAtTheStartTheFirstLineWaitsUntilTheUserTypes) {
    start();
    begin(false);
    // Ten minutes without activity: the line is typed out in full but never moves on.
    run(10 * 60 * 1000);
    EXPECT_EQ(scene->box().displayedText(), "Hi");
    EXPECT_EQ(scene->lineIndex(), 0u);
    EXPECT_EQ(ends, 0);
    scene->onActivity();
    // The 2000 ms count from the activity, not from the completion long before it. Two frames
    // short of that the first line still stands, and one frame past it the second has come.
    run(2000 - 2 * FRAME_MS);
    EXPECT_EQ(scene->lineIndex(), 0u);
    run(3 * FRAME_MS);
    EXPECT_EQ(scene->lineIndex(), 1u);
    // From then on it runs to its end by itself.
    run(10000);
    EXPECT_EQ(ends, 1);
}

TEST_F(DialogueSceneTest, ActiveAtTheStartEveryLineMovesOn2000MsAfterItIsComplete) {
    start();
    begin(true);
    const double took = runToEnd();
    // 7 characters at 50 ms, and 2000 ms after each of the three lines, counted from within
    // the frame that completes the line.
    EXPECT_NEAR(took, 7 * 50 + 3 * (2000 - FRAME_MS), FRAME_MS / 2);
    EXPECT_EQ(completedLines, (std::vector<std::string>{"Hi", "Yo!", "Go"}));
    EXPECT_FALSE(scene->isActive());
    EXPECT_FALSE(scene->box().isShown());
    EXPECT_FALSE(scene->isAutoAdvancing());
    // Further frames after the end must not call the callback again.
    run(10000);
    EXPECT_EQ(ends, 1);
}

TEST_F(DialogueSceneTest, ActivityCountsFromTheCallAndDuringTheFaceLoadOnly) {
    const struct {
        const char* name;
        bool before;  // activity before startDialogue
        bool userActive;
        bool duringLoad;
        bool advances;
    } cases[] = {
        {"no activity", false, false, false, false},
        {"active at the call", false, true, false, true},
        {"activity while the face loads", false, false, true, true},
        {"activity before the call is forgotten", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new scene, so activity noted in one case cannot reach the next.
        restart();
        start();
        if (c.before) {
            scene->onActivity();
        }
        launchDialogue(c.userActive);
        if (c.duringLoad) {
            // Queued behind the dialogue's start, so it lands while the face loads.
            engine::spawn(app->game.executor(), [this]() -> engine::Task<void> {
                // Proves that the task really runs during the load, before the dialogue is active.
                EXPECT_FALSE(scene->isActive());
                scene->onActivity();
                co_return;
            });
        }
        app->settle();
        EXPECT_EQ(scene->isAutoAdvancing(), c.advances);
        // Far more than the 6.3 s the dialogue needs, so no end by now means that it is waiting
        // for the user.
        run(20000);
        EXPECT_EQ(ends, c.advances ? 1 : 0);
    }
}

TEST_F(DialogueSceneTest, EachLineShowsItsSpeakersFaceWithTheHeroinesStandingIn) {
    constexpr const char* mixed = R"({"dialogues": [{"lines": [
        {"speaker": "enemy", "text": "a"},
        {"speaker": "player", "text": "b"},
        {"speaker": "narrator", "text": "c"}]}]})";
    for (const bool withEnemyFace : {true, false}) {
        SCOPED_TRACE(withEnemyFace);
        restart();
        start(mixed, withEnemyFace);
        const engine::Image* heroine = face(DialogueScene::PLAYER_FACE_PATH);
        // With the enemy's picture missing, the heroine's own face is expected in its place.
        const engine::Image* enemy =
            withEnemyFace ? face("./assets/character/enemy2/face.png") : heroine;
        begin(true);
        std::vector<const engine::Image*> shown;
        while (ends == 0 && shown.size() < 10) {
            shown.push_back(shownFace());
            // Each one-letter line lasts about 2033 ms, so steps of 2100 ms look at 0, 2100 and
            // 4200 ms and find a new line each time. The dialogue is over near 6100 ms, before a
            // fourth look.
            run(2100);
        }
        // The narrator has no picture of its own and shows the heroine's face.
        EXPECT_EQ(shown, (std::vector<const engine::Image*>{enemy, heroine, heroine}));
    }
}

TEST_F(DialogueSceneTest, ABrokenDialogueFileGivesTheTwoFallbackLines) {
    // These files fail at different depths: absent, unparsable, badly encoded, nested 100000
    // levels deep, or valid JSON of the wrong shape. start also asserts that init succeeds, so
    // none of them may fail the scene.
    const struct {
        const char* name;
        std::optional<std::string> file;
    } cases[] = {
        {"missing", std::nullopt},
        {"not JSON", std::string("{\"dialogues\": [")},
        {"not UTF-8", std::string("{\"dialogues\": [{\"lines\": [{\"text\": \"\xFF\xFE\"}]}]}")},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']')},
        {"no dialogues", std::string(R"({"dialogues": []})")},
        {"no lines", std::string(R"({"dialogues": [{"id": 1, "lines": []}]})")},
        {"wrong types", std::string(R"({"dialogues": [{"lines": [{"speaker": 1, "text": 2}]}]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        start(c.file);
        begin(true);
        runToEnd();
        EXPECT_EQ(completedLines, (std::vector<std::string>{"...", "..."}));
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(DialogueSceneTest, TheDialogueIsChosenByTheDrawWhateverTheEnemy) {
    constexpr const char* three = R"({"dialogues": [
        {"lines": [{"text": "A"}]}, {"lines": [{"text": "B"}]}, {"lines": [{"text": "C"}]}]})";
    start(three);
    // The draw is scaled by the number of dialogues and rounded down: 0.34 * 3 = 1.02 picks index
    // 1, and 0.999 * 3 = 2.997 picks index 2.
    for (const auto& [draw, line] : {std::pair{0.0, "A"}, {0.34, "B"}, {0.999, "C"}}) {
        completedLines.clear();
        ends = 0;
        // Queued before the launch, as the dialogue is chosen when it starts.
        app->random.queue({draw});
        begin(true);
        runToEnd();
        EXPECT_EQ(completedLines, std::vector<std::string>{line}) << draw;
    }
}

TEST_F(DialogueSceneTest, TheShippedDialoguesTakeTheirTypingTimeAndTwoSecondsALine) {
    // Both times hold three pauses of 2000 ms. That leaves 1100 ms of typing in the first, 22
    // characters at 50 ms, and 2750 ms in the second, 55 characters.
    const struct {
        double draw;
        double ms;
    } cases[] = {{0.8, 7100}, {0.6, 8750}};  // dialogues 5 and 4, at 60 Hz
    start(shippedDialogues());
    for (const auto& c : cases) {
        ends = 0;
        app->random.queue({c.draw});
        begin(true);
        // Each line's pause counts from within the frame that completes it.
        EXPECT_NEAR(runToEnd(), c.ms - 3 * FRAME_MS, FRAME_MS / 2) << c.draw;
    }
}

TEST_F(DialogueSceneTest, TheBoxComesAboveEverythingWhenADialogueStarts) {
    start();
    EXPECT_FALSE(scene->box().isShown());
    // The enemy and the heroine are put on stage after the box was built.
    auto* later = app->stage.emplaceChild<engine::Shape>();
    begin(false);
    EXPECT_TRUE(scene->box().isShown());
    EXPECT_NE(app->stage.children().back().get(), later);
    // The face node's parent is the container of the whole box.
    EXPECT_EQ(app->stage.children().back().get(), scene->box().faceNode().parent());
}

TEST_F(DialogueSceneTest, WithoutTheHeroinesFaceInitFails) {
    // Built by hand because start always adds the heroine's face. Unlike the enemy's face, hers
    // has nothing to stand in for it, so the scene cannot do without it.
    content.add("/assets/sound/Keyboard_typing.mp3", "mp3");
    app = std::make_unique<testing::HeadlessApp>(content.table());
    audio = std::make_unique<engine::RecordingAudioEngine>(app->assets, app->game.executor());
    sounds = std::make_unique<SoundManager>(*audio);
    DialogueScene broken(app->app);
    broken.setSoundManager(*sounds);
    auto outcome = testing::TaskOutcome::launch(app->game.executor(), broken.init());
    app->settle();
    EXPECT_TRUE(outcome->failed());
}

}  // namespace
}  // namespace game
