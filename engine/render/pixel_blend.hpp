#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Pixels of a picture laid over a row's, each by its own alpha. Four at a time in SSE2, which
// every x86-64 has: blocks of four clear pixels leave the row as it is, blocks of four opaque
// ones replace it.
inline void overPixels(std::uint8_t* row, const std::uint8_t* source, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    // Each 16-bit lane of under × keep, rounded to a level as over() rounds it.
    const auto scaled = [&half](__m128i under, __m128i keep) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(under, keep), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(from, zero)) == 0xFFFF) {
            continue;
        }
        auto* to = reinterpret_cast<__m128i*>(row + i * 4);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(from, alphaBytes), alphaBytes)) ==
            0xFFFF) {
            _mm_storeu_si128(to, from);
            continue;
        }
        // 255 less each pixel's alpha, in both 16-bit halves of its 32 bits, then in the four
        // lanes of its channels.
        const __m128i alphas = _mm_srli_epi32(from, 24);
        const __m128i keeps = _mm_sub_epi16(full, _mm_or_si128(alphas, _mm_slli_epi32(alphas, 16)));
        const __m128i under = _mm_loadu_si128(to);
        const __m128i low =
            _mm_add_epi16(_mm_unpacklo_epi8(from, zero),
                          scaled(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(keeps, keeps)));
        const __m128i high =
            _mm_add_epi16(_mm_unpackhi_epi8(from, zero),
                          scaled(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(keeps, keeps)));
        _mm_storeu_si128(to, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + i * 4, sizeof pixel);
        overRow(row + i * 4, source + i * 4, 4, std::uint16_t(255 - (pixel >> 24)));
    }
}

}  // namespace engine::pixel_blend
