#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/blur.hpp"
#include "engine/scene/pixel_area.hpp"

namespace engine {

// The blurred picture of one part of a group over `area`, at the blur's own precision: four
// channels per pixel, each level << blur_rows::FRACTION_BITS.
struct BlurredPart {
    PixelArea area;
    std::vector<std::uint16_t> channels;

    // Blurs `pixels`, an ARGB32 picture covering `area`, computed where it lands in `wanted`.
    void make(Blur& blur, const std::uint8_t* pixels, int stride, const BlurFilter& filter,
              PixelArea pictureArea, PixelArea wanted);
};

// Sums blurred parts, each weighted by an opacity, into an ARGB32 picture. The blur is linear:
// while the parts do not overlap, the sum is the blur of the parts drawn together, each at its
// opacity.
class BlurMix {
public:
    struct Weighted {
        const BlurredPart* part;
        double weight;  // 0 to 1
    };

    // Writes the pixels of `wanted` in `pixels`, a picture covering `target`; the others are
    // left as they were.
    void combine(std::uint8_t* pixels, int stride, PixelArea target, PixelArea wanted,
                 std::span<const Weighted> parts);

private:
    std::vector<std::uint16_t> sum_;
};

}  // namespace engine
