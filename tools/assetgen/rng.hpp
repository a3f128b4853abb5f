#pragma once

#include <cstdint>

namespace assetgen {

// A small fixed-seed generator (SplitMix64). The standard distributions differ between library
// versions; this one gives the same numbers everywhere, so the content is the same bytes
// everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform integer in [0, n).
    int below(int n);
    // Uniform in [-1, 1), for noise.
    float signedUnit() { return static_cast<float>(uniform() * 2.0 - 1.0); }

private:
    std::uint64_t state_;
};

}  // namespace assetgen
