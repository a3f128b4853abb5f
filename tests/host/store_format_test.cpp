/*
 * Pins the exact text that format_store_file writes and what parse_store_file accepts or refuses.
 * A seeded generator builds nested records; one test folds their texts into a single hash and
 * checks that each text survives being read and written again. Two table-driven tests cover the
 * spelling of doubles and nested containers, and the reason given for a refused text. The expected
 * hash depends on the exact sequence of draws, so adding, removing or reordering a draw in the
 * record builder changes it even if the writer stays the same.
 */
#include "host/store_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace host {
namespace {

using nlohmann::json;

// Random save-file records: every kind of value at up to four levels, with what a writer gets
// wrong most easily (whole and huge doubles, negative zero, NaN, escapes, broken UTF-8, empty
// containers) drawn often. Draws use the generator's raw output, so the records are the same
// with every standard library.
class random_records {
public:
    json record() {
        json members = json::object();
        // Up to eight members are drawn, but a repeated key overwrites the earlier one, so a
        // record can end up smaller. The right side of the assignment runs first, so a member's
        // value is drawn before its key.
        for (int i = 0, count = int(draw(9)); i < count; ++i) {
            members[key()] = value(0);
        }
        return members;
    }

private:
    // Gives 0 to below - 1 and uses up one generator step; `below` must not be zero.
    std::uint32_t draw(std::uint32_t below) { return std::uint32_t(generator() % below); }
    std::uint64_t draw64() {
        // The high half is drawn in its own statement because the order in which two calls inside
        // one `|` run is not fixed.
        const std::uint64_t high = generator();
        return high << 32 | generator();
    }

    std::string key() {
        static const char* const KEYS[] = {
            "stamina",           "currency",          "volume", "a", "Zeta", "",
            "\xc3\xa9t\xc3\xa9", "tab\tand \"quote\""};
        // One key in three gets a number from 0 to 99 appended. The bound 8 must match the size of
        // KEYS.
        return std::string(KEYS[draw(8)]) + (draw(3) == 0 ? std::to_string(draw(100)) : "");
    }

    double number() {
        // 9.2e18 and 9.3e18 lie on either side of 2^63, the end of the signed 64-bit range.
        // 9223372036854775807.0 has no exact double and rounds up to 2^63 itself.
        static const double SPECIAL[] = {0.0,
                                         -0.0,
                                         100.0,
                                         -1.0,
                                         0.8,
                                         0.1 + 0.2,
                                         1.0 / 3.0,
                                         1e15,
                                         1e16 + 2,
                                         9.2e18,
                                         9.3e18,
                                         -9.3e18,
                                         1e300,
                                         5e-324,
                                         2.5e-7,
                                         std::nan(""),
                                         std::numeric_limits<double>::infinity(),
                                         9223372036854775807.0,
                                         -9223372036854775808.0};
        switch (draw(3)) {
            case 0:
                return SPECIAL[draw(sizeof SPECIAL / sizeof SPECIAL[0])];
            case 1:
                // Gives multiples of 1/64 from -33554432 up to just below 33554432, all exact in
                // binary; about one in 64 is whole.
                return double(std::int64_t(generator()) - (std::int64_t(1) << 31)) / 64;
            default: {
                // Any bit pattern can come up here, including NaNs, infinities and subnormals.
                const std::uint64_t bits = draw64();
                double any;
                static_assert(sizeof any == sizeof bits);
                std::memcpy(&any, &bits, sizeof any);
                return any;
            }
        }
    }

    json value(int depth) {
        // At depth 3 the draw stops at 6, which leaves out arrays and objects and so ends the
        // recursion. Above that, 8 and 9 both fall to the default, so objects are twice as likely
        // as arrays.
        switch (draw(depth < 3 ? 10 : 7)) {
            case 0:
                return nullptr;
            case 1:
                return draw(2) == 0;
            case 2:
                return std::int64_t(generator()) - (std::int64_t(1) << 31);
            case 3:
                // About half of these exceed the signed 64-bit maximum, so unsigned integers get
                // written too.
                return draw64();
            case 4:
            case 5:
                return number();
            case 6: {
                static const char* const TEXTS[] = {
                    "radio",        "",  "line\nbreak", "\x01\x1f", "\xff\xfe broken",
                    "\xe2\x82\xac", "\\"};
                return TEXTS[draw(7)];
            }
            case 7: {
                json items = json::array();
                for (int i = 0, count = int(draw(4)); i < count; ++i) {
                    items.push_back(value(depth + 1));
                }
                return items;
            }
            default: {
                json members = json::object();
                for (int i = 0, count = int(draw(4)); i < count; ++i) {
                    members[key()] = value(depth + 1);
                }
                return members;
            }
        }
    }

    // One generator serves all records, so each record depends on every draw made before it.
    std::mt19937 generator{20261218};
};

// FNV-1a over every text, each followed by a zero byte.
std::uint64_t fingerprint(std::uint64_t hash, const std::string& text) {
    // The zero byte marks where a text ends: without it "ab", "c" and "a", "bc" would hash alike.
    for (const char c : text + '\0') {
        // The cast keeps a byte such as 0xff from being sign-extended where char is signed, which
        // would flip the upper bits of the hash.
        hash = (hash ^ std::uint8_t(c)) * 1099511628211u;
    }
    return hash;
}

// The fingerprint is that of the texts of the hand-written writer this one replaced, which the
// same records gave byte for byte; any change to the file's bytes shows here. A text read back
// and written again is the same text.
TEST(StoreFormatTest, RandomRecordsAreWrittenByteForByteAsBefore) {
    random_records records;
    std::uint64_t hash = 14695981039346656037u;
    for (int i = 0; i < 5000; ++i) {
        const std::string text = format_store_file(records.record());
        hash = fingerprint(hash, text);
        // Texts are compared, not JSON values, since NaN comes back as null and 100.0 as an
        // integer.
        ASSERT_EQ(format_store_file(parse_store_file(text)), text);
    }
    EXPECT_EQ(hash, 1697116218869279269u);
}

TEST(StoreFormatTest, WholeDoublesAreWrittenAsIntegersUpTo64Bits) {
    struct Case {
        double value;
        const char* text;
    };
    // -9223372036854774784 is the double next to -2^63 and is still written as an integer, while
    // -2^63 itself is written with an exponent. Negative zero loses its sign.
    for (const Case& c : {Case{100.0, "100"}, Case{-0.0, "0"}, Case{-1.0, "-1"},
                          Case{9.2e18, "9200000000000000000"}, Case{9.3e18, "9.3e+18"},
                          Case{-9223372036854774784.0, "-9223372036854774784"},
                          Case{-9223372036854775808.0, "-9.223372036854776e+18"}, Case{0.5, "0.5"},
                          Case{std::nan(""), "null"}}) {
        EXPECT_EQ(format_store_file({{"n", c.value}}), std::string("{\n  \"n\": ") + c.text + "\n}")
            << c.value;
    }
    // The list after "b" starts with a number, not a string, so nlohmann::json builds an array
    // from it. Empty containers stay on one line.
    EXPECT_EQ(format_store_file({{"a", {{"b", {1.0, json::array(), json::object()}}}}}),
              "{\n  \"a\": {\n    \"b\": [\n      1,\n      [],\n      {}\n    ]\n  }\n}");
}

TEST(StoreFormatTest, OnlyAJsonObjectWithinTheDepthBoundIsRead) {
    // The enclosing object is a level too: 63 brackets inside it reach the bound of 64 exactly,
    // and the first refused case adds one more.
    const std::string deepest = std::string(MAX_STORE_FILE_DEPTH - 1, '[') + "1" +
                                std::string(MAX_STORE_FILE_DEPTH - 1, ']');
    EXPECT_NO_THROW(parse_store_file("{\"a\": " + deepest + "}"));
    struct Case {
        std::string text;
        const char* reason;
    };
    for (const Case& c :
         {Case{"{\"a\": [" + deepest + "]}", "nested deeper than 64 levels"},
          Case{"[1, 2]", "not a JSON object"}, Case{"42", "not a JSON object"},
          Case{"{\"a\": 1", "not JSON"}, Case{"", "not JSON"}, Case{"{\"a\": 1} {}", "not JSON"}}) {
        try {
            parse_store_file(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.text.substr(0, 20) << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace host
