#include "engine/random/random_source.hpp"

namespace engine {

namespace {

std::uint64_t entropy() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

RandomSource::RandomSource(std::optional<std::uint64_t> seed)
    : generator_(seed.value_or(entropy())) {}

double RandomSource::next() {
    // 53 random bits give every double in [0, 1) of that spacing, never 1 itself.
    return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
}

}  // namespace engine
