#pragma once

#include <cstddef>
#include <cstdint>

// Premultiplied "over" on the bytes of ARGB32 rows, rounded as Cairo's compositor rounds: each
// byte of what lies under becomes the source byte plus itself scaled by keep / 255, where keep
// is 255 less the source pixel's alpha. Every value stays within 16 bits (255 × 255 + 0x80 +
// 254), so the loops run on 16-bit vector lanes where the compiler vectorises them.
namespace engine::pixel_blend {

inline std::uint8_t over(std::uint8_t under, std::uint8_t source, std::uint16_t keep) {
    const auto t = std::uint16_t(std::uint16_t(under * keep) + 0x80);
    const auto scaled = std::uint16_t((t + (t >> 8)) >> 8);
    const auto sum = std::uint16_t(source + scaled);
    return std::uint8_t(sum > 255 ? 255 : sum);
}

// One source alpha for the whole stretch: a solid colour.
inline void overRow(std::uint8_t* row, const std::uint8_t* source, std::size_t count,
                    std::uint16_t keep) {
    for (std::size_t i = 0; i < count; ++i) {
        row[i] = over(row[i], source[i], keep);
    }
}

// Each byte with its own keep: a picture.
inline void overRow(std::uint8_t* row, const std::uint8_t* source, const std::uint8_t* keeps,
                    std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        row[i] = over(row[i], source[i], keeps[i]);
    }
}

}  // namespace engine::pixel_blend
