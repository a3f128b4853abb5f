#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A moment written as an RFC 3339 date-time ("2026-12-15T07:00:00Z",
// "2026-12-15T09:00:00.5+02:00"), kept as written: the local date and time and their offset
// from UTC.
struct rfc3339_timestamp {
    std::chrono::year_month_day date;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 60 for a leap second
    std::uint32_t nanosecond = 0;
    std::chrono::minutes offset{0};  // east of UTC

    // Throws std::runtime_error with the reason when `text` is not an RFC 3339 date-time.
    // "T" and "Z" may be lower case; digits of the fraction beyond nanoseconds are dropped.
    static rfc3339_timestamp parse(std::string_view text);

    // The canonical text: upper-case "T", the fraction without trailing zeros (none when zero),
    // "Z" for a zero offset.
    std::string to_string() const;

    bool operator==(const rfc3339_timestamp&) const = default;
};

}  // namespace host
