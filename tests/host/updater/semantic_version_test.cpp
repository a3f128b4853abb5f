/*
 * Tests semantic_version in three steps: reading a text into its parts and writing it back,
 * refusing malformed texts with an exact reason, and ordering versions. The first two run over
 * tables of rows. The ordering test parses one ascending list and compares the entries pair by
 * pair, in both directions. Equality is as strict as the text, so versions that differ only in
 * build metadata are ordered too.
 */
#include "host/updater/semantic_version.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

// Writing back must give the very text that was read, so nothing is normalised on the way.
TEST(SemanticVersionTest, ReadsEveryPartAndWritesItBack) {
    struct Case {
        const char* text;
        std::uint64_t major, minor, patch;
        const char* pre_release;
        const char* build;
    };
    // Only the first hyphen after the patch number separates: "x-y-z.--" is one pre-release of two
    // identifiers. Build metadata may have leading zeros, as in "001.0a". The last row holds the
    // largest 64-bit number, 2^64 - 1.
    for (const Case& c : {
             Case{"0.1.13", 0, 1, 13, "", ""},
             Case{"0.0.0", 0, 0, 0, "", ""},
             Case{"1.2.3-alpha.1+build.5", 1, 2, 3, "alpha.1", "build.5"},
             Case{"1.2.3-x-y-z.--", 1, 2, 3, "x-y-z.--", ""},
             Case{"1.2.3+001.0a", 1, 2, 3, "", "001.0a"},
             Case{"1.2.3-0.a+b-c", 1, 2, 3, "0.a", "b-c"},
             Case{"18446744073709551615.0.0", 18446744073709551615u, 0, 0, "", ""},
         }) {
        const semantic_version version = semantic_version::parse(c.text);
        EXPECT_EQ(version.major, c.major) << c.text;
        EXPECT_EQ(version.minor, c.minor) << c.text;
        EXPECT_EQ(version.patch, c.patch) << c.text;
        EXPECT_EQ(version.pre_release, c.pre_release) << c.text;
        EXPECT_EQ(version.build, c.build) << c.text;
        EXPECT_EQ(version.to_string(), c.text);
    }
}

TEST(SemanticVersionTest, RefusesWhatIsNotExactlyAVersionAndSaysWhy) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // Nothing is trimmed or skipped, neither spaces nor a leading v. "0.1" ends after a complete
    // minor number, whereas "0.1." ends where the patch number should start, hence the different
    // reasons. A control character is shown as its byte value, and 18446744073709551616 is the
    // first number that no longer fits 64 bits.
    for (const Case& c : {
             Case{"", "empty string, expected a semantic version"},
             Case{"v0.1.14", "unexpected character 'v' while parsing the major version number"},
             Case{"0.1", "unexpected end of input after the minor version number"},
             Case{"0.1.", "unexpected end of input while parsing the patch version number"},
             Case{"0..1", "unexpected character '.' while parsing the minor version number"},
             Case{"01.1.1", "invalid leading zero in the major version number"},
             Case{"1.2.3-01", "invalid leading zero in the pre-release version"},
             Case{"1.2.3-", "empty identifier in the pre-release version"},
             Case{"1.2.3-a..b", "empty identifier in the pre-release version"},
             Case{"1.2.3+", "empty identifier in the build metadata"},
             Case{"1.2.3+a+b", "unexpected character '+' in the build metadata"},
             Case{"1.2.3-a_b", "unexpected character '_' in the pre-release version"},
             Case{"1.2.3 ", "unexpected character ' ' after the patch version number"},
             Case{" 1.2.3", "unexpected character ' ' while parsing the major version number"},
             Case{"1.2.3.4", "unexpected character '.' after the patch version number"},
             Case{std::string{"1.2.3-a\n"},
                  "unexpected character byte 0x0A in the pre-release version"},
             Case{"18446744073709551616.0.0", "the major version number is too large"},
         }) {
        try {
            semantic_version::parse(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.reason) << c.text;
        }
    }
}

// Numeric identifiers compare by value, so 2 comes before 10, and they precede those with letters.
// A list that is the start of a longer one comes first, as alpha before alpha.1. A pre-release
// precedes its release, and build metadata decides only when all else is equal, with none before
// some.
TEST(SemanticVersionTest, OrdersByNumbersThenPreReleaseThenBuildMetadata) {
    // Strictly increasing.
    const std::vector<std::string> ascending{
        "0.1.12",
        "0.1.13-beta",
        "0.1.13",
        "0.1.13+1",
        "0.1.14",
        "1.0.0-2",
        "1.0.0-10",
        "1.0.0-99999999999999999999999",  // wider than any integer type
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0-rc.1+5",
        "1.0.0",
        "1.0.0+01",  // equal in value to 1 but another text: only equal texts are equivalent
        "1.0.0+1",
        "1.0.0+1.0",
        "1.0.0+2",
        "1.0.0+10",
        "1.0.0+a",
        "1.0.1",
        "1.1.0",
        "2.0.0",
        "10.0.0",
    };
    // Comparing each entry with all later ones, 27 * 26 / 2 = 351 pairs, also catches an order
    // that holds between neighbours but not across the list.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        const semantic_version lower = semantic_version::parse(ascending[i]);
        // The text is parsed a second time, so equality is judged on two separate objects.
        EXPECT_EQ(lower <=> semantic_version::parse(ascending[i]), std::strong_ordering::equal)
            << ascending[i];
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            const semantic_version higher = semantic_version::parse(ascending[j]);
            EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[j];
            EXPECT_GT(higher, lower) << ascending[j] << " > " << ascending[i];
            EXPECT_NE(lower, higher) << ascending[i] << " != " << ascending[j];
        }
    }
}

}  // namespace
}  // namespace host
