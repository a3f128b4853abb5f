#pragma once

#include <algorithm>
#include <cstddef>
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

    // Taps at ±offset share one weight.
    struct Tap {
        int offset;            // in pixels
        std::uint16_t weight;  // 0.16 fixed point
    };

    void apply(std::uint8_t* pixels, int width, int height, int stride, const BlurFilter& filter);
    // Blurs only what lands in the given columns and rows (the part that will be seen); the
    // pixels outside them are left unspecified.
    void apply(std::uint8_t* pixels, int width, int height, int stride, const BlurFilter& filter,
               Span columns, Span rows);
    // Blurs `pixels` (left as they are) into `out`, rows `outStride` channels apart, at the
    // passes' own precision: each channel as level << blur_rows::FRACTION_BITS. Only what lands
    // in the given columns and rows and within the blur's reach of the content is written.
    void apply(const std::uint8_t* pixels, int width, int height, int stride,
               const BlurFilter& filter, Span columns, Span rows, std::uint16_t* out,
               std::ptrdiff_t outStride);

private:
    template <typename Out>
    void blurInto(const std::uint8_t* pixels, int width, int height, int stride,
                  const BlurFilter& filter, Span columns, Span rows, Out* out,
                  std::ptrdiff_t outStride);
    void buildKernel(const BlurFilter& filter);
    void prepareBuffers(int width, int height);
    // dst[i] = Σ weight × src[i ± offset × unit] over `count` channels, in 0.16 fixed point.
    void convolveRow(std::uint16_t* dst, const std::uint16_t* src, int count, int unit) const;
    // The same, rounded to whole levels of the finished picture.
    void convolveRow(std::uint8_t* dst, const std::uint16_t* src, int count, int unit) const;
    // Prepares windowUnion over blurredRows_ for windows of `window` rows.
    void uniteWindows(int window);
    // The union of the spans of blurredRows_ first .. first + window − 1.
    Span windowUnion(int first, int window) const;

    BlurFilter kernelFilter_{-1, 0};
    std::uint16_t centreWeight_ = 0;
    std::vector<Tap> pairs_;
    int reach_ = 0;

    int width_ = -1;
    int height_ = -1;
    int paddedReach_ = -1;
    std::vector<std::uint16_t> source_;
    std::vector<std::uint16_t> between_;
    // Per padded row: the content in source_, and the horizontal pass's output in between_.
    std::vector<Span> unpacked_;
    std::vector<Span> blurredRows_;
    std::vector<Span> fromBlockStart_;
    std::vector<Span> toBlockEnd_;
};

}  // namespace engine
