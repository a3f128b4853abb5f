// Built with AVX2 enabled; called only where the processor has it.
#include "engine/render/blur_rows.hpp"
#include "engine/render/blur_rows_lanes.hpp"

namespace engine::blur_rows {

// The template has internal linkage, so this file gets its own copy, working on 16 channels at a
// time, and the baseline callers cannot be linked to it.
void convolveAvx2(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                  std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    convolveAny(dst, src, count, unit, centre, pairs);
}

void convolveAvx2(std::uint8_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                  std::uint16_t centre, std::span<const Blur::Tap> pairs) {
    convolveAny(dst, src, count, unit, centre, pairs);
}

void addScaledAvx2(std::uint16_t* sum, const std::uint16_t* src, int count, std::uint16_t weight) {
    addScaledAny(sum, src, count, weight);
}

// Channels left over after the last full vector go one by one with the same rounding: 20 channels
// take one vector and four single steps.
void toLevelsAvx2(std::uint8_t* dst, const std::uint16_t* sum, int count) {
    toLevelsAny(dst, sum, count);
}

}  // namespace engine::blur_rows
