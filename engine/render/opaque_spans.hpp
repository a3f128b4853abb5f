#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/pixel_area.hpp"

namespace engine {

// Where a picture's pixels are fully opaque, row by row as spans, so that whether a rectangle
// of it is opaque throughout is told without reading its pixels again.
class OpaqueSpans {
public:
    // No opaque pixel at all.
    OpaqueSpans() = default;
    // From `height` rows of `width` premultiplied ARGB32 pixels (native byte order), `stride`
    // bytes apart.
    OpaqueSpans(const std::uint8_t* pixels, int width, int height, int stride);

    // Whether every pixel of `area`, in the picture's pixels, is opaque; false when any of it
    // lies outside the picture.
    bool covers(const PixelArea& area) const;
    bool any() const { return !spans_.empty(); }

private:
    struct Span {
        int begin;
        int end;
    };
    int width_ = 0;
    int height_ = 0;
    std::vector<Span> spans_;
    // Row y's spans are spans_[rowStarts_[y]] up to spans_[rowStarts_[y + 1]].
    std::vector<std::size_t> rowStarts_;
};

}  // namespace engine
