#include "engine/scene/image.hpp"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

struct Reader {
    std::span<const std::byte> rest;
};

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
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) {
        return decoded;
    }
    cairo_surface_t* converted =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
                                   cairo_image_surface_get_height(decoded));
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
        const unsigned char* row = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * 4, sizeof pixel);
            if ((pixel >> 24) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

Image::Decoded Image::decodePng(std::span<const std::byte> png) {
    if (png.empty()) {
        return {nullptr, "no image data"};
    }
    Reader reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readChunk, &reader);
    if (cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {nullptr, std::string("cannot decode PNG: ") + cairo_status_to_string(status)};
    }
    surface = toArgb32(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {nullptr, "out of memory while decoding PNG"};
    }
    cairo_surface_flush(surface);
    return {std::shared_ptr<const Image>(new Image(surface, everyPixelOpaque(surface))), {}};
}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

int Image::width() const {
    return cairo_image_surface_get_width(surface_);
}

int Image::height() const {
    return cairo_image_surface_get_height(surface_);
}

}  // namespace engine
