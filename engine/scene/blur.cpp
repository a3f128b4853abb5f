#include "engine/scene/blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr double TAP_WEIGHTS[5] = {0.153388, 0.221461, 0.250301, 0.221461, 0.153388};
// Channels are kept as value << 7, so that the sum of two mirrored samples still fits 16 bits.
constexpr int FRACTION_BITS = 7;

// One pass as weights on whole-pixel offsets −reach..reach: a tap at a fractional offset is
// the linear mix of its two neighbours, which is what bilinear sampling along an axis is.
std::vector<double> passKernel(double step, int reach) {
    std::vector<double> kernel(2 * reach + 1, 0.0);
    for (int k = -2; k <= 2; ++k) {
        const double position = k * step;
        const double lower = std::floor(position);
        const double fraction = position - lower;
        const int index = int(lower) + reach;
        kernel[index] += TAP_WEIGHTS[k + 2] * (1 - fraction);
        if (fraction > 0) {
            kernel[index + 1] += TAP_WEIGHTS[k + 2] * fraction;
        }
    }
    return kernel;
}

std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> result(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            result[i + j] += a[i] * b[j];
        }
    }
    return result;
}

std::uint16_t toFixed(double weight) {
    return std::uint16_t(std::min(65535.0, std::round(weight * 65536)));
}

}  // namespace

void Blur::buildKernel(const BlurFilter& filter) {
    if (filter.strength == kernelFilter_.strength && filter.quality == kernelFilter_.quality) {
        return;
    }
    kernelFilter_ = filter;
    const int passes = std::max(1, filter.quality);
    const double step = std::abs(filter.strength) / passes;
    const int passReach = int(std::ceil(2 * step));
    const std::vector<double> pass = passKernel(step, passReach);
    std::vector<double> kernel = pass;
    for (int i = 1; i < passes; ++i) {
        kernel = convolve(kernel, pass);
    }
    reach_ = passReach * passes;
    centreWeight_ = toFixed(kernel[reach_]);
    pairs_.clear();
    for (int offset = 1; offset <= reach_; ++offset) {
        // The kernel is symmetric: one weight serves both sides.
        const std::uint16_t weight = toFixed(kernel[reach_ + offset]);
        if (weight != 0) {
            pairs_.push_back({offset, weight});
        }
    }
}

void Blur::prepareBuffers(int width, int height) {
    if (width == width_ && height == height_ && reach_ == paddedReach_) {
        return;
    }
    width_ = width;
    height_ = height;
    paddedReach_ = reach_;
    // The margins stay zero for good: only the interior is ever written.
    const std::size_t size = std::size_t(width + 2 * reach_) * 4 * (height + 2 * reach_);
    source_.assign(size, 0);
    between_.assign(size, 0);
}

namespace {

// The inner loops, each over one row, as separate functions whose restrict-qualified pointers
// let the compiler vectorise them without run-time overlap checks.
[[gnu::noinline]] void scaleRow(std::uint16_t* __restrict dst, const std::uint16_t* __restrict src,
                                int count, std::uint16_t weight) {
    for (int i = 0; i < count; ++i) {
        dst[i] = std::uint16_t((std::uint32_t(src[i]) * weight) >> 16);
    }
}

[[gnu::noinline]] void addPairRow(std::uint16_t* __restrict dst,
                                  const std::uint16_t* __restrict before,
                                  const std::uint16_t* __restrict after, int count,
                                  std::uint16_t weight) {
    for (int i = 0; i < count; ++i) {
        const std::uint16_t sum = std::uint16_t(before[i] + after[i]);
        dst[i] = std::uint16_t(dst[i] + ((std::uint32_t(sum) * weight) >> 16));
    }
}

[[gnu::noinline]] void unpackRow(std::uint16_t* __restrict dst, const std::uint8_t* __restrict src,
                                 int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = std::uint16_t(src[i] << FRACTION_BITS);
    }
}

[[gnu::noinline]] void packRow(std::uint8_t* __restrict dst, const std::uint16_t* __restrict src,
                               int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] =
            std::uint8_t(std::min(255, (src[i] + (1 << (FRACTION_BITS - 1))) >> FRACTION_BITS));
    }
}

// The first and last pixel of a row that are not fully transparent black.
Blur::Span contentSpan(const std::uint8_t* row, int width) {
    auto pixelAt = [row](int x) {
        std::uint32_t v = 0;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    };
    int first = 0;
    while (first < width && pixelAt(first) == 0) {
        ++first;
    }
    int last = width - 1;
    while (last > first && pixelAt(last) == 0) {
        --last;
    }
    return first < width ? Blur::Span{first, last} : Blur::Span{};
}

// Zeroes a row's pixels outside `span` (all of them when it is empty).
template <class T>
void clearOutside(T* row, const Blur::Span& span, int width) {
    if (span.empty()) {
        std::memset(row, 0, std::size_t(width) * 4 * sizeof(T));
        return;
    }
    std::memset(row, 0, std::size_t(span.first) * 4 * sizeof(T));
    std::memset(row + (span.last + 1) * 4, 0, std::size_t(width - 1 - span.last) * 4 * sizeof(T));
}

}  // namespace

void Blur::convolveRow(const std::uint16_t* src, std::uint16_t* dst, int count, int unit) const {
    scaleRow(dst, src, count, centreWeight_);
    for (const Tap& tap : pairs_) {
        addPairRow(dst, src - tap.offset * unit, src + tap.offset * unit, count, tap.weight);
    }
}

void Blur::apply(std::uint8_t* pixels, int width, int height, int stride,
                 const BlurFilter& filter) {
    if (width <= 0 || height <= 0 || !std::isfinite(filter.strength)) {
        return;
    }
    buildKernel(filter);
    prepareBuffers(width, height);
    const int reach = reach_;
    const int rowElements = (width + 2 * reach) * 4;
    const int count = width * 4;

    // Unpack into the padded buffer, noting the span of pixels each row holds.
    spans_.assign(height + 2 * reach, Span{});
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + std::ptrdiff_t(y) * stride;
        unpackRow(source_.data() + std::size_t(y + reach) * rowElements + reach * 4, in, count);
        spans_[y + reach] = contentSpan(in, width);
    }

    // Horizontal: each row's output reaches `reach` pixels beyond its content, and no further.
    for (int y = reach; y < height + reach; ++y) {
        std::uint16_t* row = between_.data() + std::size_t(y) * rowElements + reach * 4;
        Span& span = spans_[y];
        if (!span.empty()) {
            span = {std::max(0, span.first - reach), std::min(width - 1, span.last + reach)};
            convolveRow(source_.data() + std::size_t(y) * rowElements + (reach + span.first) * 4,
                        row + span.first * 4, span.size() * 4, 4);
        }
        clearOutside(row, span, width);
    }

    // Vertical, straight back into the picture, over the columns that the rows within reach
    // hold.
    row_.resize(count);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = pixels + std::ptrdiff_t(y) * stride;
        Span span;
        // Padded rows y .. y + 2 × reach are the ones within reach of output row y.
        for (int source = y; source <= y + 2 * reach; ++source) {
            span = span.united(spans_[source]);
        }
        if (!span.empty()) {
            const std::size_t start =
                std::size_t(y + reach) * rowElements + (reach + span.first) * 4;
            convolveRow(between_.data() + start, row_.data(), span.size() * 4, rowElements);
            packRow(out + span.first * 4, row_.data(), span.size() * 4);
        }
        clearOutside(out, span, width);
    }
}

}  // namespace engine
