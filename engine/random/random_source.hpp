#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace engine {

// The game's one general-purpose generator of independent uniform draws in [0, 1). The game
// leaves it unseeded; tests and the headless runner seed it to replay a run.
class RandomSource {
public:
    // Without a seed the generator starts from the system's entropy.
    explicit RandomSource(std::optional<std::uint64_t> seed = std::nullopt);
    virtual ~RandomSource() = default;

    virtual double next();

private:
    std::mt19937_64 generator_;
};

}  // namespace engine
