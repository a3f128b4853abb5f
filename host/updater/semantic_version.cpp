/*
 * Parses, prints and orders semantic versions. Parsing passes one shrinking view, `rest`, through
 * helpers that each check and remove the piece at its front, so whatever remains after the
 * optional parts is an error. Pre-release and build metadata are stored as plain dotted text and
 * split again whenever two versions are compared. The ordering relies on the checks made while
 * parsing, such as that no identifier is empty.
 */
#include "host/updater/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <tuple>

namespace host {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty view as well; check_identifiers rejects empty identifiers before it asks.
bool is_numeric(std::string_view identifier) {
    return identifier.find_first_not_of("0123456789") == std::string_view::npos;
}

// A character as an error message shows it: printable ASCII quoted, anything else by its code.
std::string describe(char c) {
    if (c >= ' ' && c <= '~') {
        return std::string{'\'', c, '\''};
    }
    constexpr char HEX[] = "0123456789ABCDEF";
    // Plain char may be signed, and a negative value would index outside HEX. Byte C3, for
    // instance, is shown as "byte 0xC3".
    const auto byte = static_cast<unsigned char>(c);
    return std::string{"byte 0x"} + HEX[byte >> 4] + HEX[byte & 0xF];
}

[[noreturn]] void fail(const std::string& reason) {
    throw std::runtime_error(reason);
}

// Reads one of the three version numbers from the front of `rest`.
std::uint64_t take_number(std::string_view& rest, const std::string& name) {
    std::size_t length = 0;
    while (length < rest.size() && is_digit(rest[length])) {
        ++length;
    }
    if (length == 0) {
        fail(rest.empty()
                 ? "unexpected end of input while parsing the " + name
                 : "unexpected character " + describe(rest.front()) + " while parsing the " + name);
    }
    // A lone "0" is a valid number, while "01" is refused.
    if (length > 1 && rest.front() == '0') {
        fail("invalid leading zero in the " + name);
    }
    std::uint64_t value = 0;
    // The range holds nothing but digits, at least one, so the only failure left is a value above
    // 18446744073709551615.
    if (std::from_chars(rest.data(), rest.data() + length, value).ec != std::errc{}) {
        fail("the " + name + " is too large");
    }
    // `rest` shrinks only once the number is accepted: "1.2.3" leaves ".2.3" for take_dot.
    rest.remove_prefix(length);
    return value;
}

void take_dot(std::string_view& rest, const std::string& after) {
    if (rest.empty()) {
        fail("unexpected end of input after the " + after);
    }
    if (rest.front() != '.') {
        fail("unexpected character " + describe(rest.front()) + " after the " + after);
    }
    rest.remove_prefix(1);
}

// Checks a dot-separated list of identifiers; numeric pre-release identifiers may not have
// leading zeros, numeric build identifiers may.
void check_identifiers(std::string_view list, const std::string& name, bool zeros_allowed) {
    std::size_t start = 0;
    while (true) {
        // Without a further dot, find returns npos and the clamp makes `end` the list's size,
        // which ends the loop. A trailing dot still gets one more round: in "a." the second
        // identifier starts at 2, is empty and is refused.
        const std::size_t end = std::min(list.find('.', start), list.size());
        const std::string_view identifier = list.substr(start, end - start);
        if (identifier.empty()) {
            fail("empty identifier in the " + name);
        }
        for (const char c : identifier) {
            if (!is_identifier_char(c)) {
                fail("unexpected character " + describe(c) + " in the " + name);
            }
        }
        // Applies to all-digit identifiers only: "01" fails, but "0" and "0a" pass.
        if (!zeros_allowed && identifier.size() > 1 && identifier.front() == '0' &&
            is_numeric(identifier)) {
            fail("invalid leading zero in the " + name);
        }
        if (end == list.size()) {
            return;
        }
        start = end + 1;
    }
}

// Numeric identifiers by value (any length, leading zeros deciding only between equal values),
// below alphanumeric ones, which compare by their ASCII text.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric != b_numeric) {
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a_numeric) {
        // Strips leading zeros, so "007" becomes "7". For an identifier of zeros alone the search
        // gives npos, and the clamp leaves an empty view, the smallest value.
        const std::string_view a_value = a.substr(std::min(a.find_first_not_of('0'), a.size()));
        const std::string_view b_value = b.substr(std::min(b.find_first_not_of('0'), b.size()));
        // Without leading zeros, the longer number is the larger one, and equal lengths compare
        // digit by digit. So 10 is above 9, which plain text order would reverse, and no integer
        // type limits the length.
        if (const auto by_length = a_value.size() <=> b_value.size(); by_length != 0) {
            return by_length;
        }
        if (const auto by_digits = a_value <=> b_value; by_digits != 0) {
            return by_digits;
        }
    }
    // Also reached by numbers of equal value: "01" sorts below "1" by text. Only identical texts
    // therefore compare equal, which keeps the ordering in step with operator==.
    return a <=> b;
}

// Identifier by identifier; a list that is a prefix of the other is smaller.
std::strong_ordering compare_identifier_lists(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        const std::size_t a_end = std::min(a.find('.'), a.size());
        const std::size_t b_end = std::min(b.find('.'), b.size());
        if (const auto order = compare_identifiers(a.substr(0, a_end), b.substr(0, b_end));
            order != 0) {
            return order;
        }
        // Drops the identifier and its dot. The last identifier has no dot, so the clamp keeps
        // remove_prefix within the view.
        a.remove_prefix(std::min(a_end + 1, a.size()));
        b.remove_prefix(std::min(b_end + 1, b.size()));
    }
    // At least one list is used up here, so the sizes tell which one goes on: "alpha" against
    // "alpha.1" compares 0 with 1 and is smaller.
    return a.size() <=> b.size();
}

}  // namespace

semantic_version semantic_version::parse(std::string_view text) {
    if (text.empty()) {
        fail("empty string, expected a semantic version");
    }
    std::string_view rest = text;
    semantic_version version;
    version.major = take_number(rest, "major version number");
    take_dot(rest, "major version number");
    version.minor = take_number(rest, "minor version number");
    take_dot(rest, "minor version number");
    version.patch = take_number(rest, "patch version number");
    if (!rest.empty() && rest.front() == '-') {
        rest.remove_prefix(1);
        // The pre-release runs to the first '+', so further hyphens belong to it: "1.0.0-rc-1+b"
        // has the pre-release "rc-1".
        const std::size_t end = std::min(rest.find('+'), rest.size());
        check_identifiers(rest.substr(0, end), "pre-release version", false);
        version.pre_release = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
        // Takes everything that is left, so a second '+' is refused here as an unexpected
        // character.
        check_identifiers(rest, "build metadata", true);
        version.build = rest;
        rest = {};
    }
    if (!rest.empty()) {
        fail("unexpected character " + describe(rest.front()) + " after the patch version number");
    }
    return version;
}

std::string semantic_version::to_string() const {
    std::string text =
        std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    if (!pre_release.empty()) {
        text += '-' + pre_release;
    }
    if (!build.empty()) {
        text += '+' + build;
    }
    return text;
}

std::strong_ordering operator<=>(const semantic_version& a, const semantic_version& b) {
    if (const auto by_numbers =
            std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        by_numbers != 0) {
        return by_numbers;
    }
    // Must come before the list comparison, which would rank an empty pre-release lowest. Here it
    // ranks highest: 1.0.0-rc.1 is below 1.0.0.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    if (const auto by_pre_release = compare_identifier_lists(a.pre_release, b.pre_release);
        by_pre_release != 0) {
        return by_pre_release;
    }
    // The opposite of the pre-release rule: 1.0.0 is below 1.0.0+1.
    if (a.build.empty() != b.build.empty()) {
        return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return compare_identifier_lists(a.build, b.build);
}

}  // namespace host
