/*
 * Advances a 64-bit counter by a fixed step and scrambles it; uniform and below each use up one
 * step.
 */
#include "tools/assetgen/rng.hpp"

namespace assetgen {

std::uint64_t Rng::next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps 53 bits, exactly a double's precision.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

int Rng::below(int n) {
    return static_cast<int>(uniform() * n);
}

}  // namespace assetgen
