/*
 * Scans a picture once into maximal runs of opaque pixels, stored row after row in one vector, and
 * answers rectangle queries from those runs alone.
 */
#include "engine/render/opaque_spans.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

bool opaqueAt(const std::uint8_t* row, int x) {
    std::uint32_t pixel;
    // Copied because the row's bytes need not be aligned for a 32-bit read.
    std::memcpy(&pixel, row + std::ptrdiff_t(x) * 4, 4);
    return (pixel >> 24) == 0xFF;
}

}  // namespace

OpaqueSpans::OpaqueSpans(const std::uint8_t* pixels, int width, int height, int stride)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    rowStarts_.reserve(std::size_t(height_) + 1);
    for (int y = 0; y < height_; ++y) {
        rowStarts_.push_back(spans_.size());
        const std::uint8_t* row = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width_;) {
            if (!opaqueAt(row, x)) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < width_ && opaqueAt(row, x)) {
                ++x;
            }
            // The end is exclusive: opaque pixels at 1, 2, 3 and 5 give {1, 4} and {5, 6}.
            spans_.push_back({begin, x});
        }
    }
    // One closing entry, so that the last row also finds its end at y + 1.
    rowStarts_.push_back(spans_.size());
}

bool OpaqueSpans::covers(const PixelArea& area) const {
    if (area.empty()) {
        return true;
    }
    // Keeps the row lookups below within rowStarts_, which is empty in a default-made object.
    if (area.x < 0 || area.y < 0 || area.right() > width_ || area.bottom() > height_) {
        return false;
    }
    for (int y = area.y; y < area.bottom(); ++y) {
        const auto first = spans_.begin() + std::ptrdiff_t(rowStarts_[std::size_t(y)]);
        const auto last = spans_.begin() + std::ptrdiff_t(rowStarts_[std::size_t(y) + 1]);
        // A clear pixel separates neighbouring spans, so one span must hold the area's whole
        // width.
        if (std::none_of(first, last, [&area](const Span& span) {
                return span.begin <= area.x && area.right() <= span.end;
            })) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
