/*
 * Turns separately blurred parts of a group into one ARGB32 picture. A part's 16-bit channels are
 * filled through Blur first; the parts are then added row by row, each scaled by its weight, and
 * rounded to bytes only after the sum, so that their fractional bits are not lost part by part.
 */
#include "engine/render/blur_mix.hpp"

#include <cmath>
#include <cstring>

#include "engine/render/blur_rows.hpp"

namespace engine {

namespace {

// Blur's spans are inclusive and count from the picture's own corner: an area at x 10, 5 wide,
// with origin 8 gives columns 2 to 6.
Blur::Span columnsOf(const PixelArea& area, int origin) {
    return {area.x - origin, area.right() - 1 - origin};
}

Blur::Span rowsOf(const PixelArea& area, int origin) {
    return {area.y - origin, area.bottom() - 1 - origin};
}

}  // namespace

void BlurredPart::make(Blur& blur, const std::uint8_t* pixels, int stride, const BlurFilter& filter,
                       PixelArea pictureArea, PixelArea wanted) {
    area = pictureArea;
    // Rows are packed without padding, unlike those of `pixels`; combine finds a part's rows by
    // its area's width alone.
    const std::ptrdiff_t rowChannels = std::ptrdiff_t(area.width) * 4;
    // Where nothing reaches, the blur writes nothing: those channels stay zero.
    channels.assign(std::size_t(rowChannels) * area.height, 0);
    blur.apply(pixels, area.width, area.height, stride, filter, columnsOf(wanted, area.x),
               rowsOf(wanted, area.y), channels.data(), rowChannels);
}

void BlurMix::combine(std::uint8_t* pixels, int stride, PixelArea target, PixelArea wanted,
                      std::span<const Weighted> parts) {
    static const blur_rows::AddScaled addScaled = blur_rows::fastestAddScaled();
    static const blur_rows::ToLevels toLevels = blur_rows::fastestToLevels();
    wanted = wanted.intersected(target);
    if (wanted.empty()) {
        return;
    }
    sum_.resize(std::size_t(wanted.width) * 4);
    for (int y = wanted.y; y < wanted.bottom(); ++y) {
        std::uint8_t* row = pixels + std::ptrdiff_t(y - target.y) * stride;
        // The columns some weighted part reaches in this row.
        int first = wanted.right();
        // `last` is exclusive, and the two start crossed, so a row that no part reaches ends with
        // first >= last and is only cleared.
        int last = wanted.x;
        for (const Weighted& w : parts) {
            const PixelArea& area = w.part->area;
            if (w.weight > 0 && y >= area.y && y < area.bottom()) {
                first = std::min(first, std::max(area.x, wanted.x));
                last = std::max(last, std::min(area.right(), wanted.right()));
            }
        }
        if (first >= last) {
            std::memset(row + (wanted.x - target.x) * 4, 0, std::size_t(wanted.width) * 4);
            continue;
        }
        // The picture may still hold an earlier sum, so the wanted pixels either side of the
        // reached columns are zeroed too.
        std::memset(row + (wanted.x - target.x) * 4, 0, std::size_t(first - wanted.x) * 4);
        std::memset(row + (last - target.x) * 4, 0, std::size_t(wanted.right() - last) * 4);
        std::uint16_t* sum = sum_.data();
        std::memset(sum, 0, std::size_t(last - first) * 4 * sizeof *sum);
        for (const Weighted& w : parts) {
            const PixelArea& area = w.part->area;
            const int from = std::max(area.x, first);
            const int to = std::min(area.right(), last);
            // A part beside the wanted columns passes the row test above but leaves from >= to,
            // which would give a negative count.
            if (!(w.weight > 0) || y < area.y || y >= area.bottom() || from >= to) {
                continue;
            }
            // In 0.16 fixed point 0.5 becomes 32768, but 1 would be 65536 and overflow, so it is
            // capped at 65535. A full channel, 32640, then scales to 32639, which still rounds to
            // 255.
            const auto weight = std::uint16_t(std::min(65535.0, std::round(w.weight * 65536)));
            const std::uint16_t* src =
                w.part->channels.data() +
                (std::ptrdiff_t(y - area.y) * area.width + from - area.x) * 4;
            addScaled(sum + (from - first) * 4, src, (to - from) * 4, weight);
        }
        toLevels(row + (first - target.x) * 4, sum, (last - first) * 4);
    }
}

}  // namespace engine
