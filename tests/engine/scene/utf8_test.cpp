/*
 * Runs replaceInvalidUtf8 over a table of byte strings and compares each result byte for byte with
 * the expected text.
 */
#include "engine/scene/utf8.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

// U+FFFD as UTF-8.
const std::string FFFD = "\xEF\xBF\xBD";

// The number of replacements follows the longest valid start: F0 9F 98 could still become a
// character, so the three bytes give one. E0 cannot be followed by 80, so each byte of E0 80 AF
// gives its own. Noncharacters are well formed but are replaced too, once each.
TEST(Utf8Test, EachMalformedSequenceBecomesOneReplacementAndTheRestIsKept) {
    const struct {
        const char* what;
        std::string text;
        std::string clean;
    } cases[] = {
        {"ASCII and well-formed text", "A\xC2\xA5 \xE2\x98\x83 \xF0\x9F\x98\x80 \xEF\xBF\xBD",
         "A\xC2\xA5 \xE2\x98\x83 \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
        {"the highest code point", "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBD"},
        {"a stray continuation byte", "a\x80z", "a" + FFFD + "z"},
        {"bytes that never occur", "\xC0\xC1\xF5\xFF", FFFD + FFFD + FFFD + FFFD},
        {"a sequence cut short", "a\xE2\x98z", "a" + FFFD + "z"},
        {"a sequence cut at the end", "a\xF0\x9F\x98", "a" + FFFD},
        {"an overlong form", "\xE0\x80\xAF", FFFD + FFFD + FFFD},
        {"a surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
        {"above U+10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
        {"noncharacters", "\xEF\xB7\x90\xEF\xBF\xBE\xF0\x9F\xBF\xBF", FFFD + FFFD + FFFD},
        {"an empty text", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceInvalidUtf8(c.text), c.clean) << c.what;
    }
}

}  // namespace
}  // namespace engine
