/*
 * Pins down how rfc3339_timestamp reads a date and time, keeps its fields and writes them back.
 * One table pairs accepted texts with their canonical form, one test looks at the fields of a
 * single parse, and a last table pairs refused texts with the exact reason. Syntax errors give the
 * offset of the first character that does not fit, while range errors name the value.
 */
#include "host/updater/rfc3339_timestamp.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace host {
namespace {

using namespace std::chrono;

// Canonical form has capital T and Z, no trailing zeros in the fraction, at most nine fraction
// digits, and Z for a zero offset of either sign. Other offsets stay, and the time is not
// converted to UTC.
TEST(Rfc3339TimestampTest, ReadsDateTimesAndWritesThemInCanonicalForm) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    // Second 60 is accepted where the UTC time is 23:59:60: 08:59:60+09:00 less nine hours, and
    // 18:59:60-05:00 plus five, both give it. The year 2000 has a 29 February because it is
    // divisible by 400.
    for (const Case& c : {
             Case{"2026-12-15T07:00:00Z", "2026-12-15T07:00:00Z"},
             Case{"2026-12-15t07:00:00z", "2026-12-15T07:00:00Z"},
             Case{"2026-12-15T09:00:00.500+02:00", "2026-12-15T09:00:00.5+02:00"},
             Case{"2026-12-15T07:00:00.000Z", "2026-12-15T07:00:00Z"},
             Case{"2026-12-15T07:00:00.000000001Z", "2026-12-15T07:00:00.000000001Z"},
             Case{"2026-12-15T07:00:00.1234567891Z", "2026-12-15T07:00:00.123456789Z"},
             Case{"2026-12-15T07:00:00+00:00", "2026-12-15T07:00:00Z"},
             Case{"2026-12-15T07:00:00-00:00", "2026-12-15T07:00:00Z"},
             Case{"2026-12-15T01:30:00-05:30", "2026-12-15T01:30:00-05:30"},
             Case{"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
             Case{"2000-02-29T23:59:59.999Z", "2000-02-29T23:59:59.999Z"},
             Case{"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
             Case{"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
             Case{"2017-01-01T08:59:60+09:00", "2017-01-01T08:59:60+09:00"},
             Case{"2016-12-31T18:59:60-05:00", "2016-12-31T18:59:60-05:00"},
         }) {
        EXPECT_EQ(rfc3339_timestamp::parse(c.text).to_string(), c.canonical) << c.text;
    }
}

TEST(Rfc3339TimestampTest, KeepsTheFieldsAsWritten) {
    const rfc3339_timestamp timestamp = rfc3339_timestamp::parse("2026-12-15T09:05:07.25-02:30");
    EXPECT_EQ(timestamp.date, year{2026} / December / day{15});
    EXPECT_EQ(timestamp.hour, 9);
    EXPECT_EQ(timestamp.minute, 5);
    EXPECT_EQ(timestamp.second, 7);
    // The fraction's digits count by their place, so .25 is 250000000 nanoseconds and not 25.
    EXPECT_EQ(timestamp.nanosecond, 250000000u);
    // The sign applies to the minutes as well as the hours: -(2 * 60 + 30) = -150, not -90. The
    // hour above stays 9, as local time.
    EXPECT_EQ(timestamp.offset, -minutes{150});
}

TEST(Rfc3339TimestampTest, RefusesWhatIsNotAnRfc3339DateTimeAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Offsets count from zero, so in "2026-12-15T7:00:00Z" the digit 7 is at 11 and the ':' in
    // place of a second digit at 12. The year 1900 is no leap year, being divisible by 100 but not
    // 400. A second of 60 passes the range check, yet 23:59:60+01:00 is 22:59:60 UTC and is
    // refused.
    for (const Case& c : {
             Case{"", "expected a four-digit year at offset 0"},
             Case{"yesterday", "expected a four-digit year at offset 0"},
             Case{"26-12-15T07:00:00Z", "expected a four-digit year at offset 2"},
             Case{"2026-12-15", "expected 'T' between the date and the time at offset 10"},
             Case{"2026-12-15 07:00:00Z",
                  "expected 'T' between the date and the time at offset 10"},
             Case{"2026-12-15T07:00Z", "expected ':' after the minute at offset 16"},
             Case{"2026-12-15T7:00:00Z", "expected a two-digit hour at offset 12"},
             Case{"2026-12-15T07:00:00", "expected 'Z' or an offset such as +02:00 at offset 19"},
             Case{"2026-12-15T07:00:00.Z",
                  "expected a digit of the fraction of a second at offset 20"},
             Case{"2026-12-15T07:00:00+0200", "expected ':' in the offset at offset 22"},
             Case{"2026-12-15T07:00:00Z ", "unexpected text after the offset at offset 20"},
             Case{"2026-12-15T07:00:00+02:00Z", "unexpected text after the offset at offset 25"},
             Case{"2026-13-01T00:00:00Z", "month 13 is out of range"},
             Case{"2026-00-01T00:00:00Z", "month 0 is out of range"},
             Case{"2026-04-31T00:00:00Z", "day 31 is out of range for the month"},
             Case{"2023-02-29T00:00:00Z", "day 29 is out of range for the month"},
             Case{"1900-02-29T00:00:00Z", "day 29 is out of range for the month"},
             Case{"2026-12-00T00:00:00Z", "day 0 is out of range for the month"},
             Case{"2026-12-15T24:00:00Z", "hour 24 is out of range"},
             Case{"2026-12-15T07:60:00Z", "minute 60 is out of range"},
             Case{"2026-12-15T07:00:61Z", "second 61 is out of range"},
             Case{"2026-12-15T12:00:60Z", "a leap second can only be 23:59:60 UTC"},
             Case{"2016-12-31T23:59:60+01:00", "a leap second can only be 23:59:60 UTC"},
             Case{"2026-12-15T07:00:00+24:00", "offset hour 24 is out of range"},
             Case{"2026-12-15T07:00:00+02:60", "offset minute 60 is out of range"},
         }) {
        try {
            // Returning from parse is itself the failure, so the line after it runs only for a
            // text wrongly accepted.
            rfc3339_timestamp::parse(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.reason) << c.text;
        }
    }
}

}  // namespace
}  // namespace host
