/*
 * Checks how a tag file's JSON becomes a table of named frame ranges with a frame rate. Each test
 * hands fromTagFile a parsed document, or none, together with one shared built-in table, and reads
 * the result back through find, fps and frameDuration. The tests keep apart a file that is
 * unusable as a whole, which gives the built-in table, and a single bad entry, which takes the
 * built-in tag of its name or is dropped. A usable file otherwise replaces the built-in table
 * rather than adding to it.
 */
#include "game/animation_tags.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace game {
namespace {

using nlohmann::json;

// Frames count from 0 and both ends belong to the range, so "down" is the eight frames 28 to 35.
// It has no "walk", which the test of impossible frame numbers relies on.
const AnimationTags BUILT_IN({{"idle", {4, 7}}, {"down", {28, 35}}});

struct FallbackCase {
    const char* what;
    std::optional<json> file;
};

TEST(AnimationTagsTest, UnusableFilesGiveTheBuiltInTableAtSixFramesPerSecond) {
    // The last two files carry a valid rate of 12, yet 6 is expected: without a usable tag list
    // the file's rate is ignored too.
    const FallbackCase cases[] = {
        {"no file (missing, unreadable or not JSON)", std::nullopt},
        {"not an object", json::array({1, 2})},
        {"no tags member", json::parse(R"({"fps": 12})")},
        {"tags not a list", json::parse(R"({"fps": 12, "tags": {"name": "idle"}})")},
    };
    for (const auto& [what, file] : cases) {
        const AnimationTags tags = AnimationTags::fromTagFile(file, BUILT_IN);
        EXPECT_EQ(tags.fps(), 6) << what;
        ASSERT_NE(tags.find("down"), nullptr) << what;
        EXPECT_EQ(tags.find("down")->start, 28) << what;
        EXPECT_EQ(tags.find("down")->end, 35) << what;
    }
}

TEST(AnimationTagsTest, TagsCountFromOneAndALaterTagOfTheSameNameWins) {
    const auto file = json::parse(R"({
        "fps": 12.0, "layers": [{"name": "ink"}], "brushes": [],
        "tags": [
            {"name": "idle", "from": 5, "to": 8, "color": {"r": 1}},
            {"name": "down", "from": 29, "to": 41},
            {"name": "idle", "from": 1, "to": 2}
        ]})");
    const AnimationTags tags = AnimationTags::fromTagFile(file, BUILT_IN);
    // The file's one-based 29 to 41 becomes 28 to 40, which is 41 - 29 + 1 = 13 frames. For "idle"
    // the later 1 to 2 becomes 0 to 1 and replaces the earlier 5 to 8.
    EXPECT_EQ(tags.fps(), 12);
    EXPECT_DOUBLE_EQ(tags.frameDuration(), 1000.0 / 12);
    ASSERT_NE(tags.find("idle"), nullptr);
    EXPECT_EQ(tags.find("idle")->start, 0);
    EXPECT_EQ(tags.find("idle")->end, 1);
    EXPECT_EQ(tags.find("down")->frameCount(), 13);
    EXPECT_EQ(tags.find("attack"), nullptr);
}

// An empty list is still a list, so it counts as the file's own table and nothing is filled in
// from the built-in one.
TEST(AnimationTagsTest, AnEmptyListLeavesTheTableEmpty) {
    const AnimationTags tags =
        AnimationTags::fromTagFile(json::parse(R"({"fps": 6, "tags": []})"), BUILT_IN);
    EXPECT_EQ(tags.find("idle"), nullptr);
    EXPECT_EQ(tags.find("down"), nullptr);
}

TEST(AnimationTagsTest, AnEntryWithoutFrameNumbersIsKeptButPointsBeforeTheStrip) {
    const AnimationTags tags = AnimationTags::fromTagFile(
        json::parse(R"({"fps": 6, "tags": [{"name": "idle", "to": 4}, {"from": 1, "to": 2}]})"),
        BUILT_IN);
    ASSERT_NE(tags.find("idle"), nullptr);
    // The missing "from" ends up as -1, one before the first frame, while "to" 4 becomes 3 as
    // usual.
    EXPECT_EQ(tags.find("idle")->start, -1);
    EXPECT_EQ(tags.find("idle")->end, 3);
    // The nameless entry cannot be played by name; nothing falls back either.
    EXPECT_EQ(tags.find("down"), nullptr);
}

TEST(AnimationTagsTest, AFrameNumberNoStripCanHaveTakesTheBuiltInTagOrDropsTheEntry) {
    // The numbers are kept as text and spliced into the JSON. 0 and 1025 lie just outside the
    // accepted 1 to 1024, and 3e9 does not fit a 32-bit int.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"3e9", "4"}, {"1", "3e9"},  {"-3e9", "4"}, {"1", "1e308"},
        {"0", "4"},   {"1", "1025"}, {"-1", "-1"},
    };
    for (const auto& [from, to] : cases) {
        const std::string range = std::string(R"("from": )") + from + R"(, "to": )" + to;
        // The same bad range is given to "down", which has a built-in tag to fall back on, and to
        // a second "walk", which has none.
        const auto file = json::parse(R"({"fps": 6, "tags": [{"name": "walk", "from": 1, "to": 2},
            {"name": "down", )" + range +
                                      R"(}, {"name": "walk", )" + range + "}]}");
        const AnimationTags tags = AnimationTags::fromTagFile(file, BUILT_IN);
        const std::string what = std::string(from) + " to " + to;
        ASSERT_NE(tags.find("down"), nullptr) << what;
        EXPECT_EQ(tags.find("down")->start, 28) << what;
        EXPECT_EQ(tags.find("down")->end, 35) << what;
        // Without a built-in "walk", the bad later entry removes the earlier one.
        EXPECT_EQ(tags.find("walk"), nullptr) << what;
    }
    // The accepted limits: 1.9 loses its fraction and becomes frame 0, and 1024 is the last number
    // allowed, giving frames 0 to 1023.
    const AnimationTags longest = AnimationTags::fromTagFile(
        json::parse(R"({"tags": [{"name": "walk", "from": 1.9, "to": 1024}]})"), BUILT_IN);
    ASSERT_NE(longest.find("walk"), nullptr);
    EXPECT_EQ(longest.find("walk")->start, 0);
    EXPECT_EQ(longest.find("walk")->frameCount(), 1024);
}

TEST(AnimationTagsTest, ARateIsHeldBetweenOneAndSixtyFramesPerSecond) {
    const struct {
        const char* fps;
        double held;
    } cases[] = {{"0.001", 1}, {"1", 1}, {"12.5", 12.5}, {"60", 60}, {"1e9", 60}};
    for (const auto& [fps, held] : cases) {
        const auto file = json::parse(std::string(R"({"tags": [], "fps": )") + fps + "}");
        EXPECT_EQ(AnimationTags::fromTagFile(file, BUILT_IN).fps(), held) << fps;
    }
}

TEST(AnimationTagsTest, ARateThatIsNotAPositiveNumberKeepsSixFramesPerSecond) {
    // Each text is pasted in as raw JSON, so the quoted one arrives as a string and null as a JSON
    // null.
    for (const char* fps : {"0", "-3", "\"fast\"", "null"}) {
        const auto file = json::parse(std::string(R"({"tags": [], "fps": )") + fps + "}");
        EXPECT_EQ(AnimationTags::fromTagFile(file, BUILT_IN).fps(), 6) << fps;
    }
}

}  // namespace
}  // namespace game
