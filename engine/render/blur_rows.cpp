/*
 * Chooses at run time between two builds of the same loops. The baseline functions wrap the shared
 * templates as compiled in this file, and the selectors return pointers either to them or to their
 * AVX2 twins.
 */
#include "engine/render/blur_rows.hpp"

#include "engine/render/blur_rows_lanes.hpp"

namespace engine::blur_rows {

void convolveBaseline(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    convolveAny(dst, src, count, unit, centre, pairs);
}

void convolveBaseline(std::uint8_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    convolveAny(dst, src, count, unit, centre, pairs);
}

void addScaledBaseline(std::uint16_t* sum, const std::uint16_t* src, int count,
                       std::uint16_t weight) {
    addScaledAny(sum, src, count, weight);
}

void toLevelsBaseline(std::uint8_t* dst, const std::uint16_t* sum, int count) {
    toLevelsAny(dst, sum, count);
}

namespace {

bool hasAvx2() {
#if defined(KORVAN_BLUR_AVX2)
    // Asked of the running processor, because an AVX2 instruction faults where it is not
    // supported.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

Convolve fastestConvolve() {
    // Both names are overloaded on the output type; converting each to Convolve selects the 16-bit
    // version, which a bare conditional could not resolve.
    return hasAvx2() ? Convolve{convolveAvx2} : Convolve{convolveBaseline};
}

ConvolveToLevels fastestConvolveToLevels() {
    return hasAvx2() ? ConvolveToLevels{convolveAvx2} : ConvolveToLevels{convolveBaseline};
}

AddScaled fastestAddScaled() {
    return hasAvx2() ? addScaledAvx2 : addScaledBaseline;
}

ToLevels fastestToLevels() {
    return hasAvx2() ? toLevelsAvx2 : toLevelsBaseline;
}

}  // namespace engine::blur_rows
