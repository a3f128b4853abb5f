/*
 * Converts between RFC 3339 text and the fields of rfc3339_timestamp. Parsing first walks the text
 * left to right with a cursor that only moves over accepted characters, so a misplaced character
 * is reported with its offset. The date and time numbers are range-checked after the whole text
 * has been read, and the leap second comes last because it needs the hour, the minute and the
 * offset together. Formatting works from the stored fields alone and does not check them again.
 */
#include "host/updater/rfc3339_timestamp.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace host {

namespace {

using namespace std::chrono;

constexpr int MINUTES_PER_DAY = 24 * 60;
constexpr int NANOSECOND_DIGITS = 9;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the text once, left to right; every failure names what was expected and where.
class timestamp_reader {
public:
    explicit timestamp_reader(std::string_view text) : text_(text) {}

    // Exactly `count` digits, as a number.
    int digits(std::size_t count, const std::string& what) {
        int value = 0;
        // Stops after `count` digits even if more follow, leaving the surplus to the next check:
        // "20261-" reads as year 2026, then fails at offset 4 where '-' was expected. Callers ask
        // for at most four digits, so the int cannot overflow.
        for (std::size_t i = 0; i < count; ++i) {
            if (at_end() || !is_digit(text_[position_])) {
                fail_here("expected " + what);
            }
            value = value * 10 + (text_[position_++] - '0');
        }
        return value;
    }

    void expect(char wanted, const std::string& what) {
        if (!take(wanted)) {
            fail_here("expected " + what);
        }
    }

    // Consumes the character only on a match, so callers can try alternatives in turn; at the end
    // of the text it returns false without reading further.
    bool take(char wanted) {
        if (at_end() || text_[position_] != wanted) {
            return false;
        }
        ++position_;
        return true;
    }

    // Nanoseconds from a run of at least one digit; digits beyond nanoseconds are dropped.
    std::uint32_t fraction() {
        if (at_end() || !is_digit(text_[position_])) {
            fail_here("expected a digit of the fraction of a second");
        }
        std::uint32_t nanoseconds = 0;
        int count = 0;
        // `count` keeps rising past nine so that surplus digits are consumed, not left behind as
        // unexpected text. At most nine digits are added up, and 999999999 fits in 32 bits.
        for (; !at_end() && is_digit(text_[position_]); ++position_, ++count) {
            if (count < NANOSECOND_DIGITS) {
                nanoseconds = nanoseconds * 10 + static_cast<std::uint32_t>(text_[position_] - '0');
            }
        }
        // Scales a short fraction up to nanoseconds: ".5" arrives as 5 with count 1, and eight
        // multiplications make it 500000000.
        for (; count < NANOSECOND_DIGITS; ++count) {
            nanoseconds *= 10;
        }
        return nanoseconds;
    }

    bool at_end() const { return position_ == text_.size(); }

    [[noreturn]] void fail_here(const std::string& reason) const {
        throw std::runtime_error(reason + " at offset " + std::to_string(position_));
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

[[noreturn]] void fail(const std::string& reason) {
    throw std::runtime_error(reason);
}

// Tests the upper bound only, since `digits` cannot return a negative number. Zero matters just
// for the month and the day, which parse handles itself.
void check_range(int value, int last, const char* what) {
    if (value > last) {
        fail(std::string{what} + ' ' + std::to_string(value) + " is out of range");
    }
}

minutes read_offset(timestamp_reader& reader) {
    if (reader.take('Z') || reader.take('z')) {
        return minutes{0};
    }
    int sign = 1;
    if (reader.take('-')) {
        sign = -1;
    } else if (!reader.take('+')) {
        reader.fail_here("expected 'Z' or an offset such as +02:00");
    }
    const int offset_hours = reader.digits(2, "the two-digit hour of the offset");
    reader.expect(':', "':' in the offset");
    const int offset_minutes = reader.digits(2, "the two-digit minute of the offset");
    check_range(offset_hours, 23, "offset hour");
    check_range(offset_minutes, 59, "offset minute");
    // The sign covers hours and minutes alike: "-05:30" gives -(5 * 60 + 30) = -330.
    return minutes{sign * (offset_hours * 60 + offset_minutes)};
}

}  // namespace

rfc3339_timestamp rfc3339_timestamp::parse(std::string_view text) {
    timestamp_reader reader{text};
    rfc3339_timestamp timestamp;
    const int year_number = reader.digits(4, "a four-digit year");
    reader.expect('-', "'-' after the year");
    const int month_number = reader.digits(2, "a two-digit month");
    reader.expect('-', "'-' after the month");
    const int day_number = reader.digits(2, "a two-digit day");
    if (!reader.take('T') && !reader.take('t')) {
        reader.fail_here("expected 'T' between the date and the time");
    }
    timestamp.hour = reader.digits(2, "a two-digit hour");
    reader.expect(':', "':' after the hour");
    timestamp.minute = reader.digits(2, "a two-digit minute");
    reader.expect(':', "':' after the minute");
    timestamp.second = reader.digits(2, "a two-digit second");
    if (reader.take('.')) {
        timestamp.nanosecond = reader.fraction();
    }
    timestamp.offset = read_offset(reader);
    if (!reader.at_end()) {
        reader.fail_here("unexpected text after the offset");
    }

    // The month is settled before the date is built; otherwise a bad month would fail date.ok()
    // below and be reported as a bad day.
    check_range(month_number, 12, "month");
    if (month_number == 0) {
        fail("month 0 is out of range");
    }
    timestamp.date = year{year_number} / month{static_cast<unsigned>(month_number)} /
                     day{static_cast<unsigned>(day_number)};
    // ok() knows month lengths and leap years, so 2026-02-29 is refused and 2028-02-29 accepted.
    // Day 0 is caught here too.
    if (!timestamp.date.ok()) {
        fail("day " + std::to_string(day_number) + " is out of range for the month");
    }
    check_range(timestamp.hour, 23, "hour");
    check_range(timestamp.minute, 59, "minute");
    // Lets 60 through for now; the check below narrows it to the last minute of a UTC day.
    check_range(timestamp.second, 60, "second");
    // Leap seconds are inserted only at the end of a UTC day.
    const int utc_minute_of_day =
        ((timestamp.hour * 60 + timestamp.minute - static_cast<int>(timestamp.offset.count())) %
             MINUTES_PER_DAY +
         MINUTES_PER_DAY) %
        MINUTES_PER_DAY;
    // Local time minus offset can fall outside the day, and % keeps a negative sign, hence the
    // added day and second remainder. 01:59:60+02:00 gives 119 - 120 = -1, which becomes 1439, the
    // last minute, and is accepted.
    if (timestamp.second == 60 && utc_minute_of_day != MINUTES_PER_DAY - 1) {
        fail("a leap second can only be 23:59:60 UTC");
    }
    return timestamp;
}

std::string rfc3339_timestamp::to_string() const {
    std::array<char, 64> buffer{};
    int length = std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02uT%02d:%02d:%02d",
                               static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                               static_cast<unsigned>(date.day()), hour, minute, second);
    std::string text(buffer.data(), static_cast<std::size_t>(length));
    if (nanosecond != 0) {
        length = std::snprintf(buffer.data(), buffer.size(), ".%09u", unsigned{nanosecond});
        text.append(buffer.data(), static_cast<std::size_t>(length));
        // The nonzero test above guarantees a digit other than 0 after the point, so trimming
        // stops there: ".500000000" becomes ".5".
        text.erase(text.find_last_not_of('0') + 1);
    }
    if (offset == minutes{0}) {
        return text + 'Z';
    }
    const auto offset_minutes = static_cast<int>(offset.count());
    // The sign is split off first because / and % would both give negative parts: -330 prints as
    // '-', 330 / 60 = 5 and 330 % 60 = 30, "-05:30".
    const int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    length = std::snprintf(buffer.data(), buffer.size(), "%c%02d:%02d",
                           offset_minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text.append(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace host
