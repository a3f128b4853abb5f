#pragma once

#include <cstddef>

#include "engine/random/random_source.hpp"

namespace game {

// A uniform value in [low, high) from one draw.
inline double drawBetween(engine::RandomSource& random, double low, double high) {
    return low + random.next() * (high - low);
}

// One of `count` things, equally likely: the integer part of a draw times the count.
inline std::size_t drawIndex(engine::RandomSource& random, std::size_t count) {
    return static_cast<std::size_t>(random.next() * static_cast<double>(count));
}

}  // namespace game
