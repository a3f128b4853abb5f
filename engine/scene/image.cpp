/*
 * Decodes PNG bytes into an immutable picture and hands out surfaces showing parts of it.
 * decodePng brings whatever Cairo decoded to ARGB32, notes whether it is opaque, and keeps the
 * pixels either as one Cairo surface or, above a size limit, as tiles. cut then picks the cheapest
 * answer: another reference to the whole surface, a view into it, or a fresh or reused copy filled
 * by copyPixels. Surfaces are reference counted by Cairo, so each path that creates or takes one
 * also releases it or passes it on.
 */
#include "engine/scene/image.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The bytes Cairo has not yet asked for; it shrinks from the front and does not own them.
struct Reader {
    std::span<const std::byte> rest;
};

// Cairo's read callback, with the Reader of decodePng as closure. A request is served whole or
// refused: with 10 bytes left, asking for 12 fails and consumes nothing, so a truncated file ends
// as an error status instead of a read past the end.
cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (length > reader->rest.size()) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->rest.data(), length);
    reader->rest = reader->rest.subspan(length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo decodes opaque PNGs to RGB24 and grey ones to other formats; the renderer and the
// strip cutter expect one format, so everything becomes ARGB32.
cairo_surface_t* toArgb32(cairo_surface_t* decoded) {
    // The surface passed in is consumed: it is either returned or destroyed after the conversion,
    // so the caller holds one reference in both cases.
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) {
        return decoded;
    }
    cairo_surface_t* converted =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
                                   cairo_image_surface_get_height(decoded));
    // If the new surface could not be created, Cairo ignores the drawing calls on it and the
    // surface keeps its error status, which decodePng checks.
    cairo_t* cr = cairo_create(converted);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    return converted;
}

}  // namespace

bool everyPixelOpaque(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are stride bytes apart, which may be more than width * 4.
        const unsigned char* row = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * 4, sizeof pixel);
            // ARGB32 is a 32-bit number in the machine's byte order with alpha in the top byte, so
            // reading whole pixels finds alpha on either byte order.
            if ((pixel >> 24) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

Image::Decoded Image::decodePng(std::span<const std::byte> png, long tiledAbovePixels) {
    if (png.empty()) {
        return {nullptr, "no image data"};
    }
    Reader reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readChunk, &reader);
    // Cairo reports failure through a surface in an error state, not a null pointer, and that
    // surface is released like any other.
    if (cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {nullptr, std::string("cannot decode PNG: ") + cairo_status_to_string(status)};
    }
    surface = toArgb32(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {nullptr, "out of memory while decoding PNG"};
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const bool opaque = everyPixelOpaque(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // The limit itself still counts as small: with the default, 512 × 512 = 262144 pixels stay
    // whole, while 513 × 512 = 262656 become tiles.
    if (long(width) * height <= tiledAbovePixels) {
        return {std::shared_ptr<const Image>(new Image(surface, opaque)), {}};
    }
    // Cairo counts the stride in bytes, the tiles in 32-bit pixels, hence the division by 4.
    TiledPixels tiles(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
                      width, height, cairo_image_surface_get_stride(surface) / 4);
    cairo_surface_destroy(surface);
    return {std::shared_ptr<const Image>(new Image(std::move(tiles), opaque)), {}};
}

// Takes over the caller's reference to the surface; the destructor gives it up.
Image::Image(cairo_surface_t* whole, bool opaque)
    : width_(cairo_image_surface_get_width(whole)),
      height_(cairo_image_surface_get_height(whole)),
      opaque_(opaque),
      whole_(whole) {}

// Members are initialised in the order they are declared, so the size is read from the tiles
// before they are moved away.
Image::Image(TiledPixels tiles, bool opaque)
    : width_(tiles.width()), height_(tiles.height()), opaque_(opaque), tiles_(std::move(tiles)) {}

Image::~Image() {
    // For a tiled image this is null, which Cairo accepts and ignores.
    cairo_surface_destroy(whole_);
}

cairo_surface_t* Image::cut(const Rect& r, cairo_surface_t* reuse) const {
    // A single infinite or NaN term makes the sum non-finite, so one test covers all four.
    if (!std::isfinite(r.x + r.y + r.width + r.height)) {
        return nullptr;
    }
    // The whole pixels within the rectangle, as a view into a surface takes them.
    const double left = std::ceil(r.x);
    // Rounding inwards drops partly covered pixels: y = 0.5 with height 10 runs from 1 to 10, nine
    // rows.
    const double top = std::ceil(r.y);
    const double right = std::floor(r.right());
    const double bottom = std::floor(r.bottom());
    if (!(right > left && bottom > top)) {
        return nullptr;
    }
    if (whole_ != nullptr && left == 0 && top == 0 && right == width_ && bottom == height_) {
        // The image itself, which can be drawn straight from its rows.
        return cairo_surface_reference(whole_);
    }
    if (whole_ != nullptr && left >= 0 && top >= 0 && right <= width_ && bottom <= height_) {
        // The view holds its own reference to the whole surface, so it stays usable even after the
        // Image is gone.
        return cairo_surface_create_for_rectangle(whole_, left, top, right - left, bottom - top);
    }
    // A copy holds the image's pixels with a transparent edge around them, no more: sampled
    // with padding, that edge stands for all that lies beyond.
    const int x0 = int(std::max(left, -1.0));
    // For an image 8 wide, a rectangle from -5 to 10 is cut down to -1 to 9: eight columns of
    // pixels and one transparent column on each side.
    const int y0 = int(std::max(top, -1.0));
    const int x1 = int(std::min(right, width_ + 1.0));
    const int y1 = int(std::min(bottom, height_ + 1.0));
    if (x1 <= x0 || y1 <= y0) {
        return nullptr;
    }
    cairo_surface_t* part = nullptr;
    // Overwriting is allowed only when the caller's reference is the sole one. The type test keeps
    // out views, whose pixels belong to another surface.
    if (reuse != nullptr && cairo_surface_get_reference_count(reuse) == 1 &&
        cairo_surface_get_type(reuse) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_width(reuse) == x1 - x0 &&
        cairo_image_surface_get_height(reuse) == y1 - y0) {
        // The result carries a reference of its own, so the caller still releases `reuse`
        // separately.
        part = cairo_surface_reference(reuse);
        cairo_surface_flush(part);
        // Old pixels must go first, since the copy below leaves the transparent edge untouched.
        std::memset(cairo_image_surface_get_data(part), 0,
                    std::size_t(cairo_image_surface_get_stride(part)) * std::size_t(y1 - y0));
    } else {
        part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
        if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(part);
            return nullptr;
        }
        cairo_surface_flush(part);
    }
    // The surface is transparent: only the image's own pixels are copied in.
    const int inX0 = std::max(x0, 0);
    const int inY0 = std::max(y0, 0);
    const int inX1 = std::min(x1, width_);
    const int inY1 = std::min(y1, height_);
    if (inX1 > inX0 && inY1 > inY0) {
        const std::ptrdiff_t stride = cairo_image_surface_get_stride(part) / 4;
        // Skips the transparent edge: with x0 = -1 the first image column lands in column 1 of the
        // copy.
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(part)) +
                             (inY0 - y0) * stride + (inX0 - x0);
        copyPixels(inX0, inY0, inX1 - inX0, inY1 - inY0, out, stride);
    }
    cairo_surface_mark_dirty(part);
    // Makes up for the columns and rows left out by clamping. With left = -5 and x0 = -1 the
    // offset is -4, so image column 0, at 5 from the rectangle's origin, falls on column 1 of the
    // copy.
    cairo_surface_set_device_offset(part, left - x0, top - y0);
    return part;
}

void Image::copyPixels(int x, int y, int w, int h, std::uint32_t* out,
                       std::ptrdiff_t stride) const {
    if (tiles_) {
        tiles_->copyRect(x, y, w, h, out, stride);
        return;
    }
    const int wholeStride = cairo_image_surface_get_stride(whole_);
    const unsigned char* data = cairo_image_surface_get_data(whole_);
    for (int row = 0; row < h; ++row) {
        std::memcpy(out + row * stride, data + std::ptrdiff_t(y + row) * wholeStride + x * 4,
                    std::size_t(w) * 4);
    }
}

std::size_t Image::bytesHeld() const {
    return tiles_ ? tiles_->bytesHeld()
                  : std::size_t(cairo_image_surface_get_stride(whole_)) * height_;
}

}  // namespace engine
