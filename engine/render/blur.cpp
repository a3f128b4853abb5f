#include "engine/render/blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/render/blur_rows.hpp"

namespace engine {

namespace {

constexpr double TAP_WEIGHTS[5] = {0.153388, 0.221461, 0.250301, 0.221461, 0.153388};
using blur_rows::FRACTION_BITS;
// The vertical pass goes down strips of this many pixels, so that the rows within its reach
// stay in the nearest cache while each is read once per output row.
constexpr int STRIP_PIXELS = 32;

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
    unpacked_.assign(height + 2 * reach_, Span{});
    blurredRows_.assign(height + 2 * reach_, Span{});
}

namespace {

void unpackRow(std::uint16_t* __restrict dst, const std::uint8_t* __restrict src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = std::uint16_t(src[i] << FRACTION_BITS);
    }
}

// The first and last pixel of a row that are not fully transparent black, looked for four
// pixels at a time.
Blur::Span contentSpan(const std::uint8_t* row, int width) {
    auto quadEmpty = [row](int x) {
        std::uint64_t v[2];
        std::memcpy(v, row + x * 4, 16);
        return (v[0] | v[1]) == 0;
    };
    auto pixelEmpty = [row](int x) {
        std::uint32_t v = 0;
        std::memcpy(&v, row + x * 4, 4);
        return v == 0;
    };
    int first = 0;
    while (first + 3 < width && quadEmpty(first)) {
        first += 4;
    }
    while (first < width && pixelEmpty(first)) {
        ++first;
    }
    if (first == width) {
        return {};
    }
    int last = width - 1;
    while (last - 3 > first && quadEmpty(last - 3)) {
        last -= 4;
    }
    while (last > first && pixelEmpty(last)) {
        --last;
    }
    return {first, last};
}

// Zeroes the pixels of `stale` that `kept` does not cover, in a row of 16-bit channels.
void clearStale(std::uint16_t* row, const Blur::Span& stale, const Blur::Span& kept) {
    auto zero = [row](int first, int last) {
        if (first <= last) {
            std::memset(row + first * 4, 0, std::size_t(last - first + 1) * 4 * sizeof *row);
        }
    };
    if (kept.empty()) {
        zero(stale.first, stale.last);
        return;
    }
    zero(stale.first, std::min(stale.last, kept.first - 1));
    zero(std::max(stale.first, kept.last + 1), stale.last);
}

}  // namespace

void Blur::convolveRow(std::uint16_t* dst, const std::uint16_t* src, int count, int unit) const {
    static const blur_rows::Convolve fastest = blur_rows::fastestConvolve();
    fastest(dst, src, count, unit, centreWeight_, pairs_);
}

void Blur::convolveRow(std::uint8_t* dst, const std::uint16_t* src, int count, int unit) const {
    static const blur_rows::ConvolveToLevels fastest = blur_rows::fastestConvolveToLevels();
    fastest(dst, src, count, unit, centreWeight_, pairs_);
}

void Blur::uniteWindows(int window) {
    // Per block of `window` rows, the union of each row's span with those before it in the
    // block, and with those after it: any window is then one union of two.
    const int rows = int(blurredRows_.size());
    fromBlockStart_.resize(rows);
    toBlockEnd_.resize(rows);
    for (int start = 0; start < rows; start += window) {
        const int end = std::min(rows, start + window) - 1;
        fromBlockStart_[start] = blurredRows_[start];
        for (int r = start + 1; r <= end; ++r) {
            fromBlockStart_[r] = fromBlockStart_[r - 1].united(blurredRows_[r]);
        }
        toBlockEnd_[end] = blurredRows_[end];
        for (int r = end - 1; r >= start; --r) {
            toBlockEnd_[r] = toBlockEnd_[r + 1].united(blurredRows_[r]);
        }
    }
}

Blur::Span Blur::windowUnion(int first, int window) const {
    const int last = first + window - 1;
    // A window starting a block is that block; otherwise it spans two blocks.
    return first % window == 0 ? toBlockEnd_[first]
                               : toBlockEnd_[first].united(fromBlockStart_[last]);
}

void Blur::apply(std::uint8_t* pixels, int width, int height, int stride,
                 const BlurFilter& filter) {
    apply(pixels, width, height, stride, filter, Span{0, width - 1}, Span{0, height - 1});
}

void Blur::apply(std::uint8_t* pixels, int width, int height, int stride, const BlurFilter& filter,
                 Span columns, Span rows) {
    // The source rows within reach are all unpacked before the first output row is written.
    blurInto(pixels, width, height, stride, filter, columns, rows, pixels, stride);
}

void Blur::apply(const std::uint8_t* pixels, int width, int height, int stride,
                 const BlurFilter& filter, Span columns, Span rows, std::uint16_t* out,
                 std::ptrdiff_t outStride) {
    blurInto(pixels, width, height, stride, filter, columns, rows, out, outStride);
}

template <typename Out>
void Blur::blurInto(const std::uint8_t* pixels, int width, int height, int stride,
                    const BlurFilter& filter, Span columns, Span rows, Out* out,
                    std::ptrdiff_t outStride) {
    columns = {std::max(0, columns.first), std::min(width - 1, columns.last)};
    rows = {std::max(0, rows.first), std::min(height - 1, rows.last)};
    if (width <= 0 || height <= 0 || !std::isfinite(filter.strength) || columns.empty() ||
        rows.empty()) {
        return;
    }
    buildKernel(filter);
    prepareBuffers(width, height);
    const int reach = reach_;
    const int rowElements = (width + 2 * reach) * 4;
    auto rowOf = [&](std::vector<std::uint16_t>& buffer, int paddedRow) {
        return buffer.data() + std::size_t(paddedRow) * rowElements + reach * 4;
    };
    // The rows within reach of the wanted ones; the buffers' other rows are not read.
    const int firstRow = std::max(0, rows.first - reach);
    const int lastRow = std::min(height - 1, rows.last + reach);

    // Unpack each row's content into the padded buffer; what an earlier picture left there
    // outside it is zeroed, so the buffer is the picture with transparent margins.
    for (int y = firstRow; y <= lastRow; ++y) {
        const std::uint8_t* in = pixels + std::ptrdiff_t(y) * stride;
        const Span content = contentSpan(in, width);
        std::uint16_t* row = rowOf(source_, y + reach);
        clearStale(row, unpacked_[y + reach], content);
        if (!content.empty()) {
            unpackRow(row + content.first * 4, in + content.first * 4, content.size() * 4);
        }
        unpacked_[y + reach] = content;
    }

    // Horizontal: each row's output reaches `reach` pixels beyond its content, and no further;
    // only the wanted columns are needed.
    for (int y = firstRow + reach; y <= lastRow + reach; ++y) {
        std::uint16_t* row = rowOf(between_, y);
        const Span content = unpacked_[y];
        const Span blurred = content.empty() ? Span{}
                                             : Span{std::max(columns.first, content.first - reach),
                                                    std::min(columns.last, content.last + reach)};
        clearStale(row, blurredRows_[y], blurred);
        if (!blurred.empty()) {
            convolveRow(row + blurred.first * 4, rowOf(source_, y) + blurred.first * 4,
                        blurred.size() * 4, 4);
        }
        blurredRows_[y] = blurred;
    }

    // Vertical, into the output, over the columns that the rows within reach hold. Outside
    // them nothing reaches.
    uniteWindows(2 * reach + 1);
    for (int stripFirst = columns.first; stripFirst <= columns.last; stripFirst += STRIP_PIXELS) {
        const Span strip{stripFirst, std::min(columns.last, stripFirst + STRIP_PIXELS - 1)};
        for (int y = rows.first; y <= rows.last; ++y) {
            // Padded rows y .. y + 2 × reach are the ones within reach of output row y.
            const Span held = windowUnion(y, 2 * reach + 1);
            const Span span{std::max(strip.first, held.first), std::min(strip.last, held.last)};
            if (!span.empty()) {
                convolveRow(out + std::ptrdiff_t(y) * outStride + span.first * 4,
                            rowOf(between_, y + reach) + span.first * 4, span.size() * 4,
                            rowElements);
            }
        }
    }
}

}  // namespace engine
