#pragma once

// The convolution loop, and the loops that sum blurred pictures, over as many 16-bit channels as
// the including file's instruction set holds in one register. Each build includes this once; its
// names stay in that file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/render/blur.hpp"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace engine::blur_rows {
namespace {

#if defined(__AVX2__)
using Lanes = std::uint16_t __attribute__((vector_size(32), aligned(2), may_alias));
#else
using Lanes = std::uint16_t __attribute__((vector_size(16), aligned(2), may_alias));
#endif
constexpr int LANES = sizeof(Lanes) / sizeof(std::uint16_t);
constexpr std::uint16_t HALF_LEVEL = 1 << (FRACTION_BITS - 1);

// The high half of each 16 × 16-bit product: value × weight / 65536, rounded down. x86 has it
// as one instruction; elsewhere the products are widened.
inline Lanes scaled(Lanes value, Lanes weight) {
#if defined(__AVX2__)
    return Lanes(_mm256_mulhi_epu16(__m256i(value), __m256i(weight)));
#elif defined(__SSE2__)
    return Lanes(_mm_mulhi_epu16(__m128i(value), __m128i(weight)));
#else
    using Wide = std::uint32_t __attribute__((vector_size(2 * sizeof(Lanes))));
    return __builtin_convertvector(
        (__builtin_convertvector(value, Wide) * __builtin_convertvector(weight, Wide)) >> 16,
        Lanes);
#endif
}

inline std::uint16_t scaled(std::uint16_t value, std::uint16_t weight) {
    return std::uint16_t((std::uint32_t(value) * weight) >> 16);
}

inline Lanes load(const std::uint16_t* at) {
    return *reinterpret_cast<const Lanes*>(at);
}

// A sum in 0.16 fixed point as it is kept between passes, or as a whole level of the finished
// picture: rounded, and capped at 255 (rounded-down taps never exceed it by more than rounding).
inline void put(std::uint16_t* at, Lanes sum) {
    *reinterpret_cast<Lanes*>(at) = sum;
}

inline void put(std::uint8_t* at, Lanes sum) {
    using Bytes = std::uint8_t __attribute__((vector_size(LANES), aligned(1), may_alias));
    Lanes levels = (sum + HALF_LEVEL) >> FRACTION_BITS;
    levels = levels > 255 ? Lanes{} + 255 : levels;
    *reinterpret_cast<Bytes*>(at) = __builtin_convertvector(levels, Bytes);
}

inline void put(std::uint16_t* at, std::uint16_t sum) {
    *at = sum;
}

inline void put(std::uint8_t* at, std::uint16_t sum) {
    *at = std::uint8_t(std::min(255, (sum + HALF_LEVEL) >> FRACTION_BITS));
}

// PAIRS > 0 fixes the number of tap pairs, so that each output is summed in registers with
// the weights and steps at hand; 0 takes any number.
template <int PAIRS, typename Out>
void convolveLanes(Out* __restrict dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                   std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    int i = 0;
    if constexpr (PAIRS > 0) {
        const Lanes centreLanes = Lanes{} + centre;
        Lanes weights[PAIRS];
        std::ptrdiff_t steps[PAIRS];
        for (int p = 0; p < PAIRS; ++p) {
            weights[p] = Lanes{} + pairs[p].weight;
            steps[p] = pairs[p].offset * unit;
        }
        for (; i + LANES <= count; i += LANES) {
            Lanes sum = scaled(load(src + i), centreLanes);
            for (int p = 0; p < PAIRS; ++p) {
                sum += scaled(load(src + i - steps[p]) + load(src + i + steps[p]), weights[p]);
            }
            put(dst + i, sum);
        }
    }
    for (; i < count; ++i) {
        std::uint16_t sum = scaled(src[i], centre);
        for (const Blur::Tap& tap : pairs) {
            const std::ptrdiff_t step = tap.offset * unit;
            sum = std::uint16_t(sum +
                                scaled(std::uint16_t(src[i - step] + src[i + step]), tap.weight));
        }
        put(dst + i, sum);
    }
}

// Both of the game's filters fold into six pairs; other kernels take the general loop.
template <typename Out>
void convolveAny(Out* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                 std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    if (pairs.size() == 6) {
        convolveLanes<6>(dst, src, count, unit, centre, pairs);
    } else {
        convolveLanes<0>(dst, src, count, unit, centre, pairs);
    }
}

inline void addScaledAny(std::uint16_t* __restrict sum, const std::uint16_t* __restrict src,
                         int count, std::uint16_t weight) {
    const Lanes weightLanes = Lanes{} + weight;
    int i = 0;
    for (; i + LANES <= count; i += LANES) {
        put(sum + i, load(sum + i) + scaled(load(src + i), weightLanes));
    }
    for (; i < count; ++i) {
        sum[i] = std::uint16_t(sum[i] + scaled(src[i], weight));
    }
}

inline void toLevelsAny(std::uint8_t* __restrict dst, const std::uint16_t* __restrict sum,
                        int count) {
    int i = 0;
    for (; i + LANES <= count; i += LANES) {
        put(dst + i, load(sum + i));
    }
    for (; i < count; ++i) {
        put(dst + i, sum[i]);
    }
}

}  // namespace
}  // namespace engine::blur_rows
