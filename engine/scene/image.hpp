#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

struct _cairo_surface;

namespace engine {

// A decoded picture: premultiplied ARGB32 pixels held in a Cairo image surface. Nodes share
// one Image; the frames of a strip are sub-rectangles of it, never copies.
class Image {
public:
    // Either the decoded image or the reason it could not be decoded.
    struct Decoded {
        std::shared_ptr<const Image> image;
        std::string error;
    };

    // Decodes PNG bytes. Missing or undecodable data yields an error, never an exception.
    static Decoded decodePng(std::span<const std::byte> png);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const;
    int height() const;
    _cairo_surface* surface() const { return surface_; }
    // Whether every pixel is fully opaque: drawn at full opacity, such a picture replaces what
    // lies under it, which is a plain copy instead of a blend.
    bool opaque() const { return opaque_; }

private:
    Image(_cairo_surface* surface, bool opaque) : surface_(surface), opaque_(opaque) {}

    _cairo_surface* surface_;
    bool opaque_;
};

// Whether every pixel of an ARGB32 image surface has full alpha.
bool everyPixelOpaque(_cairo_surface* surface);

}  // namespace engine
