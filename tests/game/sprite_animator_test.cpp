/*
 * Checks how a horizontal strip image is cut into frames and how tagged runs of those frames are
 * played by time. Each case puts a picture and perhaps a tag file into in-memory content, then
 * loads, which starts a headless app on that content and runs the animator's asynchronous init to
 * its end. After that, time moves only through update(), whose unit is one tick of 60 Hz. At 6
 * frames a second a frame lasts 1000/6 ms, or ten ticks, and the tick counts below build on that.
 */
#include "game/sprite_animator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/picture.hpp"
#include "tests/game/headless_app.hpp"
#include "tests/game/memory_assets.hpp"
#include "tests/game/task_outcome.hpp"

namespace game {
namespace {

// Frames of 4 × 2 pixels keep the strips small; the rules do not depend on the frame size.
constexpr int W = 4;
constexpr int H = 2;
// Built-in ranges count frames from 0 and include both ends: "attack" runs from index 2 to 17, 16
// frames. Tag files count from 1 instead.
const AnimationTags BUILT_IN({{"idle", {0, 1}}, {"attack", {2, 17}}});

// Content must be added before load(), because load() builds the app from the content table as it
// is then. A case that expects success checks the returned outcome itself, as load() only requires
// that init has finished.
class SpriteAnimatorTest : public ::testing::Test {
protected:
    // A strip of `frames` frames plus `extra` pixels, and the tag file `tags` (none if empty).
    void addStrip(int frames, const std::string& tags, int extra = 0) {
        // Extra pixels widen the strip without making up another frame as long as they are fewer
        // than W.
        content.addPicture("/assets/s/main.png", frames * W + extra, H);
        if (!tags.empty()) {
            content.add("/assets/s/main.json", tags);
        }
    }

    std::shared_ptr<testing::TaskOutcome> load() {
        app = std::make_unique<testing::HeadlessApp>(content.table());
        auto outcome = testing::TaskOutcome::launch(
            app->game.executor(),
            animator.init(app->assets, "./assets/s/main.png", "./assets/s/main.json", app->stage));
        // init() is asynchronous; settling runs it to its end, so that the outcome and the
        // animator can be read at once.
        app->settle();
        EXPECT_TRUE(outcome->done);
        return outcome;
    }

    // `count` updates of `delta` frames each.
    void play(int count, double delta = 1) {
        for (int i = 0; i < count; ++i) {
            animator.update(delta);
        }
    }

    testing::MemoryAssets content;
    std::unique_ptr<testing::HeadlessApp> app;
    // Declared after the app, so it is destroyed first, while the stage that holds its sprite
    // still exists.
    SpriteAnimator animator{BUILT_IN, W, H};
};

// Numbers here count from 1, so "idle" plays indexes 2 and 3, "walk" 0 to 39 and "down" 5 to 7.
const std::string TAGS = R"({"fps": 6, "tags": [
    {"name": "idle", "from": 3, "to": 4},
    {"name": "walk", "from": 1, "to": 40},
    {"name": "down", "from": 6, "to": 8}]})";

TEST_F(SpriteAnimatorTest, TheStripIsCutIntoWholeFramesOfTheOneImage) {
    // The strip is 41 * 4 + 3 = 167 pixels wide, and 167 / 4 leaves 41 whole frames.
    addStrip(41, TAGS, W - 1);
    ASSERT_FALSE(load()->failed());
    // The partial frame at the right is dropped.
    ASSERT_EQ(animator.frames().size(), 41u);
    for (int i : {0, 1, 40}) {
        const engine::Rect frame = animator.frames()[std::size_t(i)];
        EXPECT_EQ(frame.x, i * W);
        EXPECT_EQ(frame.y, 0);
        EXPECT_EQ(frame.width, W);
        EXPECT_EQ(frame.height, H);
    }
    ASSERT_NE(animator.sprite(), nullptr);
    // The same image pointer as the loader's shows that the frames are only rectangles on one
    // shared picture, not pictures of their own.
    EXPECT_EQ(animator.sprite()->image(), app->assets.image("./assets/s/main.png").image);
    EXPECT_EQ(animator.sprite()->parent(), &app->stage);
    // Anchored at the frame's centre.
    const auto bounds = animator.sprite()->ownBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->x, -W / 2.0);
    EXPECT_EQ(bounds->y, -H / 2.0);
    EXPECT_EQ(bounds->width, W);
}

TEST_F(SpriteAnimatorTest, TheHeroineStripAtItsRealSizeGivesFortyOneFrames) {
    content.addPicture("/assets/s/main.png", 7872, 96);
    // Without sizes the animator uses its default frame width of 192, and 7872 / 192 is 41.
    SpriteAnimator heroine{BUILT_IN};
    app = std::make_unique<testing::HeadlessApp>(content.table());
    auto outcome = testing::TaskOutcome::launch(
        app->game.executor(),
        heroine.init(app->assets, "./assets/s/main.png", "./assets/s/none.json", app->stage));
    app->settle();
    ASSERT_TRUE(outcome->done && !outcome->failed());
    EXPECT_EQ(heroine.frames().size(), 41u);
    EXPECT_EQ(heroine.frames().back().x, 40 * 192);
}

TEST_F(SpriteAnimatorTest, ItStartsOnTheFirstFrameOfIdleOrOnFrameZero) {
    addStrip(10, TAGS);
    ASSERT_FALSE(load()->failed());
    EXPECT_EQ(animator.animationName(), "idle");
    EXPECT_EQ(animator.frameIndex(), 2);

    // This table has "walk" but no "idle", and none.json does not exist, so the sprite rests on
    // frame 0 and not on walk's first frame, 3.
    SpriteAnimator withoutIdle{AnimationTags({{"walk", {3, 5}}}), W, H};
    auto outcome = testing::TaskOutcome::launch(
        app->game.executor(),
        withoutIdle.init(app->assets, "./assets/s/main.png", "./assets/s/none.json", app->stage));
    app->settle();
    ASSERT_TRUE(outcome->done && !outcome->failed());
    EXPECT_EQ(withoutIdle.frameIndex(), 0);
    // With no "idle" to play, time passes without a step.
    withoutIdle.update(60);
    EXPECT_EQ(withoutIdle.frameIndex(), 0);
}

TEST_F(SpriteAnimatorTest, AMissingStripFailsAndAddsNothing) {
    // Only the tag file is present, so the failure comes from the picture alone.
    content.add("/assets/s/main.json", TAGS);
    const auto outcome = load();
    EXPECT_TRUE(outcome->failed());
    EXPECT_EQ(animator.sprite(), nullptr);
    EXPECT_TRUE(app->stage.children().empty());
    // Nothing to animate: updates and placement do nothing.
    animator.update(100);
    animator.setPosition(3, 4);
    EXPECT_EQ(animator.x(), 0);
}

TEST_F(SpriteAnimatorTest, AMissingTagFileUsesTheBuiltInTable) {
    addStrip(20, "");
    ASSERT_FALSE(load()->failed());
    EXPECT_EQ(animator.frameIndex(), 0);
    // The built-in "attack" has 16 frames, so half of it is 8. The rate is 6 frames a second here
    // too, although no file gives one.
    EXPECT_DOUBLE_EQ(animator.getAnimationTime("attack", 0.5), 8 * 1000.0 / 6);
}

TEST_F(SpriteAnimatorTest, TheRemainderCarriesSoCappedTicksKeepTheRate) {
    addStrip(41, TAGS);
    ASSERT_FALSE(load()->failed());
    animator.setAnimation("walk", true);
    // 59 ticks of 100 ms: 5900 ms at 1000/6 ms a frame is 35.4 frames.
    play(59, 6);
    EXPECT_EQ(animator.frameIndex(), 35);
}

TEST_F(SpriteAnimatorTest, OneHundredTwentyAndSixtyHertzRunAtTheSameSpeed) {
    addStrip(41, TAGS);
    ASSERT_FALSE(load()->failed());
    SpriteAnimator fast{BUILT_IN, W, H};
    auto outcome = testing::TaskOutcome::launch(
        app->game.executor(),
        fast.init(app->assets, "./assets/s/main.png", "./assets/s/main.json", app->stage));
    app->settle();
    ASSERT_TRUE(outcome->done && !outcome->failed());
    animator.setAnimation("walk", true);
    fast.setAnimation("walk", true);
    // Not reset between checkpoints, so both animators run on without a restart. The first three
    // checkpoints fall half way through a frame, 55 ticks being 5.5 frames; 300 ticks are 30 whole
    // ones.
    int ticks = 0;
    for (int checkpoint : {55, 95, 145, 300}) {
        for (; ticks < checkpoint; ++ticks) {
            animator.update(1);
            fast.update(0.5);
            fast.update(0.5);
        }
        EXPECT_EQ(fast.frameIndex(), animator.frameIndex()) << checkpoint << " ticks";
    }
    EXPECT_GT(animator.frameIndex(), 0);
}

TEST_F(SpriteAnimatorTest, AOneShotEndsOnceOnItsLastFrameAfterItsFullLength) {
    // "attack", which the file lacks, plays from the built-in table: the game waits for its end.
    const struct {
        const char* tag;
        int first;
        int last;
    } cases[] = {{"down", 5, 7}, {"attack", 2, 17}};
    addStrip(20, TAGS);
    ASSERT_FALSE(load()->failed());
    for (const auto& [tag, first, last] : cases) {
        int ended = 0;
        // The callback holds a reference to this round's counter. Setting the next tag replaces
        // the callback before the new counter is used.
        animator.setAnimation(tag, false, [&] { ++ended; });
        EXPECT_EQ(animator.frameIndex(), first) << tag;
        // Frames of 1000/6 ms at 60 Hz: ten ticks each, give or take one.
        play((last - first + 1) * 10 - 1);
        EXPECT_EQ(ended, 0) << tag;
        EXPECT_EQ(animator.frameIndex(), last) << tag;
        play(2);
        EXPECT_EQ(ended, 1) << tag;
        EXPECT_TRUE(animator.hasEnded()) << tag;
        // Sixty more frame lengths pass, so a loop or a second callback would show.
        play(600);
        EXPECT_EQ(ended, 1) << tag;
        EXPECT_EQ(animator.frameIndex(), last) << tag;
    }
}

TEST_F(SpriteAnimatorTest, AnAwaitedOneShotMissingEverywhereEndsAtTheNextUpdate) {
    addStrip(10, R"({"fps": 6, "tags": [{"name": "idle", "from": 3, "to": 4}]})");
    ASSERT_FALSE(load()->failed());
    // Ten ticks move "idle" on to index 3, so the checks below can tell a kept frame from a
    // restart at 2.
    play(10);
    ASSERT_EQ(animator.frameIndex(), 3);
    int ended = 0;
    // Neither the file nor the built-in table has "down". The callback must still come, or a
    // caller waiting for it would hang, but only at the next update, after setAnimation() has
    // returned.
    animator.setAnimation("down", false, [&] {
        ++ended;
        // The callback may start the next tag at once.
        animator.setAnimation("idle", true);
    });
    EXPECT_EQ(ended, 0) << "not called inside setAnimation";
    EXPECT_EQ(animator.frameIndex(), 3);
    animator.update(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(animator.animationName(), "idle");
    EXPECT_EQ(animator.frameIndex(), 2);
    play(600);
    EXPECT_EQ(ended, 1);
}

TEST_F(SpriteAnimatorTest, AnAwaitedOneShotWithAFrameNumberNoStripCanHaveStillEnds) {
    // The number 3e9 does not fit a 32-bit signed integer, and at 6 frames a second the run would
    // last some 5e8 seconds. The tag must therefore count as ended within two updates.
    addStrip(10, R"({"fps": 6, "tags": [{"name": "idle", "from": 1, "to": 2},
                                         {"name": "down", "from": 1, "to": 3e9}]})");
    ASSERT_FALSE(load()->failed());
    int ended = 0;
    animator.setAnimation("down", false, [&] { ++ended; });
    play(2);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(animator.hasEnded());
}

TEST_F(SpriteAnimatorTest, AOneShotReplacedBeforeItsEndNeverCallsBack) {
    addStrip(10, TAGS);
    ASSERT_FALSE(load()->failed());
    int ended = 0;
    animator.setAnimation("down", false, [&] { ++ended; });
    // Twenty ticks are two of down's three frames, so the callback is still pending when "idle"
    // replaces it.
    play(20);
    animator.setAnimation("idle", true);
    play(600);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(animator.hasEnded());
}

TEST_F(SpriteAnimatorTest, AHiddenSpriteIsPausedAndResumesWhereItStopped) {
    addStrip(10, TAGS);
    ASSERT_FALSE(load()->failed());
    int ended = 0;
    animator.setAnimation("down", false, [&] { ++ended; });
    play(8);
    EXPECT_EQ(animator.frameIndex(), 5);
    animator.setVisible(false);
    play(600);
    // Hidden time is not saved up either: 600 ticks would otherwise have ended the tag long ago.
    EXPECT_EQ(animator.frameIndex(), 5);
    EXPECT_EQ(ended, 0);
    animator.setVisible(true);
    // The 8 ticks gathered before hiding still count: 3 more complete the first frame.
    play(1);
    EXPECT_EQ(animator.frameIndex(), 5);
    play(2);
    EXPECT_EQ(animator.frameIndex(), 6);
    // With the 11 ticks before, these 40 pass the 30 that "down" needs.
    play(40);
    EXPECT_EQ(ended, 1);
}

TEST_F(SpriteAnimatorTest, UnknownTagsAreIgnoredAndTheSameTagRestarts) {
    addStrip(10, TAGS);
    ASSERT_FALSE(load()->failed());
    int ended = 0;
    animator.setAnimation("down", false, [&] { ++ended; });
    play(12);
    ASSERT_EQ(animator.frameIndex(), 6);
    // A name missing from both tables changes nothing: "down" keeps playing with its frame and its
    // callback.
    animator.setAnimation("jump", true);
    // Only a one-shot with a callback falls back to the built-in table.
    animator.setAnimation("attack", false);
    EXPECT_EQ(animator.animationName(), "down");
    EXPECT_EQ(animator.frameIndex(), 6);
    animator.setAnimation("down", false);
    EXPECT_EQ(animator.frameIndex(), 5);
    // Forty ticks exceed the 30 of the restarted tag, so hasEnded() turns true even though no
    // callback is set.
    play(40);
    // The restart dropped the first callback.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(animator.hasEnded());
}

TEST_F(SpriteAnimatorTest, AnimationTimeIsWholeFramesOfTheFraction) {
    addStrip(41, TAGS);
    ASSERT_FALSE(load()->failed());
    // The fraction of the frame count is rounded down: half of down's 3 frames is 1.5 and counts
    // as 1. With a tag file loaded, "attack" gives 0, since the built-in table is not consulted
    // for times.
    const struct {
        const char* tag;
        double fraction;
        double ms;
    } cases[] = {
        {"walk", 0.5, 20 * 1000.0 / 6},
        {"down", 0.5, 1 * 1000.0 / 6},
        {"down", 1, 3 * 1000.0 / 6},
        {"attack", 0.5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(animator.getAnimationTime(c.tag, c.fraction), c.ms) << c.tag;
    }
}

TEST_F(SpriteAnimatorTest, AnEmptyTagListShowsFrameZeroForGood) {
    addStrip(10, R"({"fps": 6, "tags": []})");
    ASSERT_FALSE(load()->failed());
    // A readable file with no tags is not treated like a missing one: neither call finds its tag,
    // and the built-in ranges stay unused.
    animator.setAnimation("idle", true);
    animator.setAnimation("attack", false);
    play(600);
    EXPECT_EQ(animator.frameIndex(), 0);
}

TEST_F(SpriteAnimatorTest, ATagReachingPastTheStripNeverShowsAMissingFrame) {
    // The strip has indexes 0 to 3, but "idle" asks for 2 to 8. The index may run past the strip,
    // yet it has to stay within the tag's range.
    addStrip(4, R"({"fps": 6, "tags": [{"name": "idle", "from": 3, "to": 9},
                                        {"name": "odd", "to": 2}]})");
    ASSERT_FALSE(load()->failed());
    for (int i = 0; i < 600; ++i) {
        animator.update(1);
        ASSERT_GE(animator.frameIndex(), 2);
        ASSERT_LE(animator.frameIndex(), 8);
    }
    // "odd" has no "from", and the tag is still accepted and can be played.
    animator.setAnimation("odd", true);
    EXPECT_EQ(animator.animationName(), "odd");
    play(600);
    EXPECT_NE(animator.sprite(), nullptr);
}

TEST_F(SpriteAnimatorTest, DestroyRemovesTheSpriteButKeepsTheDecodedImage) {
    addStrip(10, TAGS);
    ASSERT_FALSE(load()->failed());
    const auto image = animator.sprite()->image();
    animator.destroy();
    EXPECT_EQ(animator.sprite(), nullptr);
    EXPECT_TRUE(animator.frames().empty());
    EXPECT_TRUE(app->stage.children().empty());
    // The picture belongs to the asset loader, so another animator can use it again after
    // destroy().
    EXPECT_EQ(app->assets.image("./assets/s/main.png").image, image);
}

}  // namespace
}  // namespace game
