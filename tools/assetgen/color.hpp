/*
 * A plain colour value and its compile-time helpers, which return a new colour rather than change
 * the one they are called on.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace assetgen {

// An unpremultiplied 8-bit colour.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    static constexpr Color hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
    }
    // Linear mix towards `other` by t in [0, 1]; alpha is kept.
    constexpr Color mix(Color other, double t) const {
        // The added 0.5 makes the cast round to nearest instead of cutting off, and the clamp
        // keeps white at 255.
        auto m = [t](std::uint8_t x, std::uint8_t y) {
            return static_cast<std::uint8_t>(std::clamp(x + (y - x) * t + 0.5, 0.0, 255.0));
        };
        return {m(r, other.r), m(g, other.g), m(b, other.b), a};
    }
    // Factors above 1 brighten: 200 scaled by 1.5 gives 300.5, clamped to 255.
    constexpr Color scaled(double f) const { return mix(Color{0, 0, 0, a}, 1.0 - f); }
    constexpr Color withAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace assetgen
