#pragma once

namespace game {

// Frame deltas summed in floating point fall a hair short of the whole thresholds that whole
// frames reach: three 60 Hz frames can come to 49.99999999999999 ms. A threshold counts as
// reached within this much of its unit (milliseconds or seconds), far below any frame.
inline constexpr double FRAME_TIME_TOLERANCE = 1e-4;

// Whether time gathered from frame deltas has reached `threshold`, in the same unit.
constexpr bool hasReached(double gathered, double threshold) {
    return gathered >= threshold - FRAME_TIME_TOLERANCE;
}

}  // namespace game
