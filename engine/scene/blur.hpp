#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/scene/blur_filter.hpp"

namespace engine {

// The blur filter's arithmetic on a premultiplied ARGB32 picture, in place. Each axis's
// `quality` passes of five bilinear taps are folded into one symmetric kernel with whole-pixel
// offsets; channels are processed as 16-bit values with 7 fractional bits, in buffers kept
// between calls.
// Samples outside the picture are transparent.
class Blur {
public:
    // A run of pixels in a row, first to last inclusive; empty when first > last.
    struct Span {
        int first = 0;
        int last = -1;
        bool empty() const { return first > last; }
        int size() const { return last - first + 1; }
        Span united(const Span& other) const {
            if (empty()) {
                return other;
            }
            if (other.empty()) {
                return *this;
            }
            return {std::min(first, other.first), std::max(last, other.last)};
        }
    };

    void apply(std::uint8_t* pixels, int width, int height, int stride, const BlurFilter& filter);

private:
    struct Tap {
        int offset;            // in pixels
        std::uint16_t weight;  // 0.16 fixed point
    };

    void buildKernel(const BlurFilter& filter);
    void prepareBuffers(int width, int height);
    // dst[i] = Σ weight × src[i ± offset × unit] over `count` elements, in 0.16 fixed point.
    void convolveRow(const std::uint16_t* src, std::uint16_t* dst, int count, int unit) const;

    BlurFilter kernelFilter_{-1, 0};
    std::uint16_t centreWeight_ = 0;
    std::vector<Tap> pairs_;  // taps at ±offset share one weight
    int reach_ = 0;

    int width_ = -1;
    int height_ = -1;
    int paddedReach_ = -1;
    std::vector<std::uint16_t> source_;
    std::vector<std::uint16_t> between_;
    std::vector<Span> spans_;  // per padded row: its content, then its blurred reach
    std::vector<std::uint16_t> row_;
};

}  // namespace engine
