/*
 * Turns the text of KORVAN_SEED into an optional seed plus a line for the log. Parsing is kept
 * apart from reading the environment, so it can be run on any text.
 */
#include "host/random_seed.hpp"

#include <charconv>
#include <cstdlib>

#include "host/logger.hpp"

namespace host {

random_seed choose_random_seed(std::optional<std::string_view> requested) {
    if (!requested) {
        return {};
    }
    std::uint64_t value = 0;
    const char* const end = requested->data() + requested->size();
    // from_chars takes no sign, space or prefix, and refuses a number out of range.
    const auto [stop, error] = std::from_chars(requested->data(), end, value);
    // The whole text must be consumed: "12ab" parses as 12 but stops at "a" and is refused, as is
    // 18446744073709551616, one above the range.
    if (requested->empty() || error != std::errc() || stop != end) {
        return {std::nullopt,
                "KORVAN_SEED is not a decimal number from 0 to 18446744073709551615; the random "
                "source is left unseeded"};
    }
    return {value, "random source seeded with KORVAN_SEED=" + std::to_string(value)};
}

std::optional<std::uint64_t> random_seed_from_environment() {
    const char* requested = std::getenv("KORVAN_SEED");
    const random_seed chosen =
        choose_random_seed(requested ? std::optional<std::string_view>(requested) : std::nullopt);
    // The reason is empty only when the variable is unset; a refused value is logged too.
    if (!chosen.reason.empty()) {
        logger::info(chosen.reason);
    }
    return chosen.value;
}

}  // namespace host
