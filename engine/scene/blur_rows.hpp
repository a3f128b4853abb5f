#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/scene/blur.hpp"

// The blur's inner loop, built once for every x86-64 and once more for processors with AVX2,
// which take twice the channels per instruction.
namespace engine::blur_rows {

// dst[i] = centre × src[i] + Σ weight × (src[i − offset × unit] + src[i + offset × unit]) for
// `count` channels, in 0.16 fixed point. `src` is readable the kernel's reach either side.
using Convolve = void (*)(std::uint16_t* dst, const std::uint16_t* src, int count,
                          std::ptrdiff_t unit, std::uint16_t centre,
                          std::span<const Blur::Tap> pairs);

void convolveBaseline(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs);
void convolveAvx2(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                  std::uint16_t centre, std::span<const Blur::Tap> pairs);

// The build this processor runs fastest.
Convolve fastestConvolve();

}  // namespace engine::blur_rows
