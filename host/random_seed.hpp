#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The seed of the game's random source, and why, for the log. Without one the source starts
// from the system's entropy, as the game always does for its players.
struct random_seed {
    std::optional<std::uint64_t> value;
    std::string reason;
};

// KORVAN_SEED's text (none when unset) read as a decimal seed, so that a test of the real
// binary can replay its draws. Anything but a plain decimal number in range leaves the source
// unseeded.
random_seed choose_random_seed(std::optional<std::string_view> requested);

// The choice for this process's environment, logged when KORVAN_SEED is set.
std::optional<std::uint64_t> random_seed_from_environment();

}  // namespace host
