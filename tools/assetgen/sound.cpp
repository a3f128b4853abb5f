/*
 * Holds a sound as two channels of equal length that synthesis mixes into by adding, and that can
 * then be levelled and faded in place.
 */
#include "tools/assetgen/sound.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

// `left_` is declared first, so its size is ready when `right_` copies it.
Sound::Sound(double seconds)
    : left_(static_cast<std::size_t>(std::lround(seconds * RATE))), right_(left_.size()) {}

void Sound::add(std::size_t i, float l, float r, bool wrap) {
    if (i >= frames()) {
        if (!wrap) {
            return;
        }
        // Wrapping needs at least one frame, since the remainder by zero is undefined.
        i %= frames();
    }
    left_[i] += l;
    right_[i] += r;
}

void Sound::normalise(float peak) {
    float high = 0;
    for (std::size_t i = 0; i < frames(); ++i) {
        high = std::max({high, std::fabs(left_[i]), std::fabs(right_[i])});
    }
    // Silence has no peak to scale from and would divide by zero.
    if (high <= 0) {
        return;
    }
    const float gain = peak / high;
    for (std::size_t i = 0; i < frames(); ++i) {
        left_[i] *= gain;
        right_[i] *= gain;
    }
}

void Sound::fadeEnds(double inSeconds, double outSeconds) {
    const auto in = static_cast<std::size_t>(inSeconds * RATE);
    const auto out = static_cast<std::size_t>(outSeconds * RATE);
    // A fade of zero frames skips the loop and so the division by `in`.
    for (std::size_t i = 0; i < std::min(in, frames()); ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(in);
        left_[i] *= g;
        right_[i] *= g;
    }
    for (std::size_t i = 0; i < std::min(out, frames()); ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(out);
        left_[frames() - 1 - i] *= g;
        right_[frames() - 1 - i] *= g;
    }
}

}  // namespace assetgen
