#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/render/blur.hpp"

// The blur's inner loops, and those that sum blurred pictures, built once for every x86-64 and
// once more for processors with AVX2, which take twice the channels per instruction.
namespace engine::blur_rows {

// Channels are kept as value << 7, so that the sum of two mirrored samples still fits 16 bits.
inline constexpr int FRACTION_BITS = 7;

// dst[i] = centre × src[i] + Σ weight × (src[i − offset × unit] + src[i + offset × unit]) for
// `count` channels, in 0.16 fixed point. `src` is readable the kernel's reach either side.
using Convolve = void (*)(std::uint16_t* dst, const std::uint16_t* src, int count,
                          std::ptrdiff_t unit, std::uint16_t centre,
                          std::span<const Blur::Tap> pairs);
// The same, each sum rounded to a whole level of the finished picture.
using ConvolveToLevels = void (*)(std::uint8_t* dst, const std::uint16_t* src, int count,
                                  std::ptrdiff_t unit, std::uint16_t centre,
                                  std::span<const Blur::Tap> pairs);

// The builds for every x86-64 and for AVX2, each kind of output.
void convolveBaseline(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs);
void convolveAvx2(std::uint16_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                  std::uint16_t centre, std::span<const Blur::Tap> pairs);
void convolveBaseline(std::uint8_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                      std::uint16_t centre, std::span<const Blur::Tap> pairs);
void convolveAvx2(std::uint8_t* dst, const std::uint16_t* src, int count, std::ptrdiff_t unit,
                  std::uint16_t centre, std::span<const Blur::Tap> pairs);

// sum[i] += src[i] × weight / 65536 for `count` channels.
using AddScaled = void (*)(std::uint16_t* sum, const std::uint16_t* src, int count,
                           std::uint16_t weight);
// dst[i] = sum[i] rounded to a whole level, capped at 255.
using ToLevels = void (*)(std::uint8_t* dst, const std::uint16_t* sum, int count);

void addScaledBaseline(std::uint16_t* sum, const std::uint16_t* src, int count,
                       std::uint16_t weight);
void addScaledAvx2(std::uint16_t* sum, const std::uint16_t* src, int count, std::uint16_t weight);
void toLevelsBaseline(std::uint8_t* dst, const std::uint16_t* sum, int count);
void toLevelsAvx2(std::uint8_t* dst, const std::uint16_t* sum, int count);

// The builds this processor runs fastest.
Convolve fastestConvolve();
ConvolveToLevels fastestConvolveToLevels();
AddScaled fastestAddScaled();
ToLevels fastestToLevels();

}  // namespace engine::blur_rows
