/*
 * Hands parsed JSON to DialogueConfig::fromJson and checks how it copes with bad input: a broken
 * part is dropped or replaced, and the rest is kept. A dialogue left without a usable line, or an
 * index with no dialogue, gives the fallback lines, so a caller has something to show.
 */
#include "game/scenes/dialogue_config.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace game {
namespace {

TEST(DialogueConfigTest, WhatTheFileGetsWrongGivesTheFallbackLines) {
    // The count tells two kinds of damage apart. Without a usable list it is 0, while a broken
    // entry inside a list still counts as 1 and keeps its index.
    const struct {
        const char* name;
        const char* document;  // null: no file
        std::size_t dialogues;
    } cases[] = {
        {"no file", nullptr, 0},
        {"not an object", "[1, 2]", 0},
        {"no dialogues", R"({"dialog": []})", 0},
        {"dialogues not a list", R"({"dialogues": {"lines": []}})", 0},
        {"empty dialogues", R"({"dialogues": []})", 0},
        {"a dialogue that is not an object", R"({"dialogues": ["hello"]})", 1},
        {"no lines", R"({"dialogues": [{"id": 1}]})", 1},
        {"lines not a list", R"({"dialogues": [{"lines": "Hi"}]})", 1},
        {"empty lines", R"({"dialogues": [{"id": 1, "lines": []}]})", 1},
        {"no line has a text",
         R"({"dialogues": [{"lines": [{"speaker": "enemy"}, {"text": 5}, "Hi", null]}]})", 1},
    };
    for (const auto& c : cases) {
        const auto config = DialogueConfig::fromJson(
            c.document ? std::optional(nlohmann::json::parse(c.document)) : std::nullopt);
        EXPECT_EQ(config.dialogueCount(), c.dialogues) << c.name;
        EXPECT_EQ(config.linesOf(0), DialogueConfig::fallbackLines()) << c.name;
    }
    EXPECT_EQ(DialogueConfig::fallbackLines(),
              (DialogueLines{{"enemy", "..."}, {"player", "..."}}));
}

TEST(DialogueConfigTest, GoodLinesAreKeptInOrderBesideBrokenOnes) {
    const auto config = DialogueConfig::fromJson(nlohmann::json::parse(R"({"dialogues": [
        {"id": 1, "lines": [{"speaker": "enemy", "text": "Found you!"},
                            {"speaker": 7, "text": "Who are you?"},
                            {"text": false},
                            {"text": "Die!", "speaker": "enemy", "mood": "angry"}]},
        {"id": 2, "lines": []}]})"));
    ASSERT_EQ(config.dialogueCount(), 2u);
    // A speaker that is not a string becomes empty and its line stays; a text that is not a string
    // drops the line. Unknown keys such as "mood" are ignored.
    EXPECT_EQ(config.linesOf(0),
              (DialogueLines{{"enemy", "Found you!"}, {"", "Who are you?"}, {"enemy", "Die!"}}));
    EXPECT_EQ(config.linesOf(1), DialogueConfig::fallbackLines());
    // Index 2 is one past the last dialogue.
    EXPECT_EQ(config.linesOf(2), DialogueConfig::fallbackLines());
}

TEST(DialogueConfigTest, AHugeTextIsCutAtACharacterBoundary) {
    const std::size_t limit = DialogueConfig::MAX_TEXT_CHARACTERS;
    // One character made of two bytes in UTF-8.
    const std::string e = "\xC3\xA9";
    // The limit counts characters, not bytes. The third case keeps limit + 1 bytes because its
    // last character takes two; in the fourth the "b" fills the last place and the two-byte
    // character goes as a whole.
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {std::string(limit, 'a'), std::string(limit, 'a')},
        {std::string(1 << 20, 'a'), std::string(limit, 'a')},
        {std::string(limit - 1, 'a') + e + "bc", std::string(limit - 1, 'a') + e},
        {std::string(limit - 1, 'a') + "b" + e, std::string(limit - 1, 'a') + "b"},
    };
    for (const auto& c : cases) {
        nlohmann::json dialogue;
        // array() makes this a list outright; with bare braces the library picks object or array
        // from the shape of the values.
        dialogue["lines"] = nlohmann::json::array({nlohmann::json{{"text", c.text}}});
        nlohmann::json document;
        document["dialogues"] = nlohmann::json::array({dialogue});
        EXPECT_EQ(DialogueConfig::fromJson(document).linesOf(0).at(0).text, c.kept);
    }
}

}  // namespace
}  // namespace game
