#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/scene/rect.hpp"
#include "engine/scene/tiled_pixels.hpp"

struct _cairo_surface;

namespace engine {

// A decoded picture: premultiplied ARGB32 pixels. Nodes share one Image. A small image keeps
// its pixels whole in a Cairo image surface; a large one (a strip of animation frames) keeps
// them as deduplicated tiles, and a node showing a part of it gets a copy of that part alone.
class Image {
public:
    // Images of more pixels than this (a megabyte and more) are kept as tiles.
    static constexpr long TILED_ABOVE_PIXELS = 1L << 18;

    // Either the decoded image or the reason it could not be decoded.
    struct Decoded {
        std::shared_ptr<const Image> image;
        std::string error;
    };

    // Decodes PNG bytes. Missing or undecodable data yields an error, never an exception.
    static Decoded decodePng(std::span<const std::byte> png,
                             long tiledAbovePixels = TILED_ABOVE_PIXELS);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether every pixel is fully opaque: drawn at full opacity, such a picture replaces what
    // lies under it, which is a plain copy instead of a blend.
    bool opaque() const { return opaque_; }
    // A surface (the caller releases it) showing the image's whole pixels within the
    // rectangle, its origin at the rectangle's, transparent where the rectangle reaches past
    // the image: the kept surface itself for the whole image, a view into it where it can be,
    // else a copy. Nothing for a rectangle without a whole pixel or not a number. Not to be
    // drawn on. A copy is made in `reuse`, a copy cut before that no one else holds, when it
    // has the size needed: a picture stepping through the frames of a strip then makes no
    // new surface for each.
    _cairo_surface* cut(const Rect& r, _cairo_surface* reuse = nullptr) const;

    // The memory the pixels take.
    std::size_t bytesHeld() const;

private:
    Image(_cairo_surface* whole, bool opaque);
    Image(TiledPixels tiles, bool opaque);
    // Copies the rectangle (x, y, w, h), which lies inside the image, to rows `stride` pixels
    // apart.
    void copyPixels(int x, int y, int w, int h, std::uint32_t* out, std::ptrdiff_t stride) const;

    int width_;
    int height_;
    bool opaque_;
    // One of the two holds the pixels.
    _cairo_surface* whole_ = nullptr;
    std::optional<TiledPixels> tiles_;
};

// Whether every pixel of an ARGB32 image surface has full alpha.
bool everyPixelOpaque(_cairo_surface* surface);

}  // namespace engine
