/*
 * Chooses the blur's inner loop at run time: the AVX2 build if it was compiled in and the
 * processor supports it, otherwise the baseline.
 */
#include "engine/scene/blur_rows.hpp"

#include "engine/scene/blur_rows_lanes.hpp"

namespace engine::blur_rows {

void convolveBaseline(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    convolveAny(dst, src, count, unit, centre, pairs);
}

Convolve fastestConvolve() {
#if defined(KORVAN_BLUR_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        return convolveAvx2;
    }
#endif
    return convolveBaseline;
}

}  // namespace engine::blur_rows
