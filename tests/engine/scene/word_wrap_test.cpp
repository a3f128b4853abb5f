/*
 * Runs wrapWords over a table of texts and widths, one test per entry. The measuring function is
 * passed in, so the rule is tested with fixed character widths and needs no font.
 */
#include "engine/scene/word_wrap.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct WrapCase {
    std::string name;
    std::string text;
    double width;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument type and prints the case's name in failure messages.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class WordWrapTest : public ::testing::TestWithParam<WrapCase> {};

// Eight pixels per character, as the pixel face at size 8.
double monospace(std::string_view s) {
    // Counts bytes, which equals characters here because the cases are all ASCII.
    return 8.0 * double(s.size());
}

TEST_P(WordWrapTest, BreaksAsTheRuleSays) {
    EXPECT_EQ(wrapWords(GetParam().text, GetParam().width, monospace), GetParam().lines);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. At 96 pixels a line takes 12 characters: "Then pay with" needs 13, so "with" moves
// down. The long hyphenated word has 27 characters, or 216 pixels, and overflows its 168 alone.
INSTANTIATE_TEST_SUITE_P(
    Rule, WordWrapTest,
    ::testing::Values(
        WrapCase{"FitsOnOneLine", "Move aside.", 168, {"Move aside."}},
        // 21 characters are exactly 168 px: still fits.
        WrapCase{"ExactWidthFits", "aaaaaaaaaa bbbbbbbbbb", 168, {"aaaaaaaaaa bbbbbbbbbb"}},
        WrapCase{"OverflowingWordMoves",
                 "Then pay with your life!",
                 96,
                 {"Then pay", "with your", "life!"}},
        WrapCase{"SpacesAtBreaksDropped", "aaaa   bbbb", 64, {"aaaa", "bbbb"}},
        WrapCase{"TrailingSpacesDropped", "aaaa bbbb   ", 200, {"aaaa bbbb"}},
        WrapCase{"SpacesInsideALineKept", "a  b", 200, {"a  b"}},
        WrapCase{"FirstLineKeepsLeadingSpaces", "  ab", 200, {"  ab"}},
        WrapCase{"LongWordStandsAloneUnbroken",
                 "I'll kill-you-right-now-for-good ok",
                 168,
                 {"I'll", "kill-you-right-now-for-good", "ok"}},
        WrapCase{"LongWordFirst",
                 "abcdefghijklmnopqrstuvwxyz a",
                 168,
                 {"abcdefghijklmnopqrstuvwxyz", "a"}},
        WrapCase{"Empty", "", 168, {""}}, WrapCase{"OnlySpaces", "   ", 168, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& param) { return param.param.name; });

}  // namespace
}  // namespace engine
