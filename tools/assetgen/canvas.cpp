/*
 * Wraps a Cairo image surface as a pixel-art canvas and writes it out as PNG. Shapes go through
 * the Cairo context, while get, set and the effects built on them work on the pixel memory
 * directly, so direct access flushes Cairo first and direct writes mark the pixel dirty
 * afterwards. Pixels are stored with colour premultiplied by alpha, and Color values are straight,
 * with pack and unpack converting between them.
 */
#include "tools/assetgen/canvas.hpp"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// Cairo expects each channel multiplied by alpha, with alpha in the top byte. Rounding can cost a
// step: 200 at alpha 128 is stored as 100 and read back as 199.
std::uint32_t pack(Color c) {
    auto pre = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
    return (static_cast<std::uint32_t>(c.a) << 24) | (pre(c.r) << 16) | (pre(c.g) << 8) | pre(c.b);
}

Color unpack(std::uint32_t p) {
    const auto a = static_cast<std::uint8_t>(p >> 24);
    // A clear pixel holds no colour to recover, and dividing by its alpha would be a division by
    // zero.
    if (a == 0) {
        return {0, 0, 0, 0};
    }
    auto un = [&](std::uint32_t v) {
        return static_cast<std::uint8_t>(
            std::min<std::uint32_t>(255, ((v & 0xFF) * 255 + a / 2) / a));
    };
    return {un(p >> 16), un(p >> 8), un(p), a};
}

}  // namespace

Canvas::Canvas(int width, int height, Kind kind)
    : width_(width),
      height_(height),
      kind_(kind),
      surface_(cairo_image_surface_create(
          kind == Kind::Opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Without antialiasing a pixel is either painted or not, which keeps the hard edges of pixel
    // art.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    if (kind == Kind::Opaque) {
        fill(Color{0, 0, 0, 255});
    }
}

Canvas::~Canvas() {
    // A moved-from canvas holds null handles and has nothing to release.
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      kind_(other.kind_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

// Swapping hands the old surface to the other canvas, whose destructor frees it. This is what
// makes figure = figure.mirrored() release the picture it replaces.
Canvas& Canvas::operator=(Canvas&& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(kind_, other.kind_);
    std::swap(surface_, other.surface_);
    std::swap(cr_, other.cr_);
    return *this;
}

// The stride is in bytes and may be wider than the pixels, so rows are found through it and not
// through the width. The caller checks y and flushes the surface.
std::uint32_t* Canvas::row(int y) const {
    auto* data = cairo_image_surface_get_data(surface_);
    return reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface_));
}

void Canvas::setSource(Color c) const {
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

Color Canvas::get(int x, int y) const {
    // Outside the canvas everything reads as transparent; glow and rimLight rely on this at the
    // borders.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
    cairo_surface_flush(surface_);
    const std::uint32_t p = row(y)[x];
    // An opaque surface leaves the top byte undefined.
    return unpack(kind_ == Kind::Opaque ? (p | 0xFF000000U) : p);
}

// Replaces the pixel, alpha included, without blending; positions outside the canvas are ignored.
void Canvas::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    cairo_surface_flush(surface_);
    if (kind_ == Kind::Opaque) {
        c.a = 255;
    }
    row(y)[x] = pack(c);
    // Cairo has to be told about memory changed behind its back, or later drawing may use stale
    // content.
    cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

// Lays c over the pixel, with alpha scaling the colour's own alpha.
void Canvas::blend(int x, int y, Color c, double alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const double t = c.a / 255.0 * alpha;
    const Color under = get(x, y);
    if (under.a == 0) {
        set(x, y, c.withAlpha(static_cast<std::uint8_t>(std::lround(t * 255))));
        return;
    }
    // Combined coverage: 0.5 over 0.5 gives 0.75, and the new colour's share is then 0.5 / 0.75,
    // two thirds. Over an opaque pixel the share is simply t.
    const double outA = t + under.a / 255.0 * (1 - t);
    Color mixed = under.mix(c, t / outA);
    mixed.a = static_cast<std::uint8_t>(std::lround(outA * 255));
    set(x, y, mixed);
}

// Light only raises channels, never lowers them, and leaves alpha as it is. At amount 0.5 a light
// of 200 lifts a channel of 100 to 150, while a light of 60 leaves it at 100. Transparent pixels
// stay empty, so light does not spill off a figure.
void Canvas::glow(int x, int y, Color c, double amount) {
    const Color under = get(x, y);
    if (under.a == 0) {
        return;
    }
    auto lift = [amount](std::uint8_t u, std::uint8_t v) {
        const double out =
            u + std::max(0.0, static_cast<double>(v - u)) * std::clamp(amount, 0.0, 1.0);
        return static_cast<std::uint8_t>(std::lround(out));
    };
    set(x, y, {lift(under.r, c.r), lift(under.g, c.g), lift(under.b, c.b), under.a});
}

void Canvas::fill(Color c) {
    cairo_save(cr_);
    // SOURCE replaces what is there, so a translucent or clear colour also takes effect; the
    // default operator would blend it over the old picture.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::fillRect(double x, double y, double w, double h, Color c) {
    setSource(c);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Color c) {
    // A zero scale cannot be inverted and would put the context into an error state that stops all
    // later drawing.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path is not part of the state that save and restore cover, so the ellipse is still there
    // to fill once the scaling is undone.
    cairo_restore(cr_);
    setSource(c);
    cairo_fill(cr_);
}

void Canvas::fillPolygon(std::initializer_list<Point> points, Color c) {
    bool first = true;
    for (const Point& p : points) {
        if (first) {
            cairo_move_to(cr_, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr_, p.x, p.y);
        }
    }
    cairo_close_path(cr_);
    setSource(c);
    cairo_fill(cr_);
}

void Canvas::stroke(Point a, Point b, double width, Color c) {
    // Round caps carry the stroke past both ends by half its width, and make a dot when a equals
    // b.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    setSource(c);
    cairo_stroke(cr_);
}

// Bresenham's line, with both ends included; equal ends give one pixel. Points outside the canvas
// are dropped by blend.
void Canvas::line(int x0, int y0, int x1, int y1, Color c) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Both tests use the error from before this step, so x and y can advance together for a
        // diagonal move.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::lightPool(double cx, double cy, double rx, double ry, Color c, double strength) {
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int y0 = static_cast<int>(std::floor(cy - ry));
    for (int y = y0; y <= cy + ry; ++y) {
        for (int x = x0; x <= cx + rx; ++x) {
            // Distances are taken from pixel centres and scaled by the radii, so d reaches 1 on
            // the ellipse's edge. At d 0.25 the falloff 0.5625 drops to the band 0.4; beyond about
            // d 0.55 it is 0, so the visible light ends at roughly three quarters of the radius.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d < 1.0) {
                // Quantised falloff keeps the light in visible pixel-art bands.
                const double f = std::floor((1.0 - d) * (1.0 - d) * 5.0) / 5.0;
                glow(x, y, c, f * strength);
            }
        }
    }
}

void Canvas::outline(Color c) {
    cairo_surface_flush(surface_);
    // The shape is recorded before anything is painted; otherwise each new outline pixel would
    // count as solid and the outline would spread across the canvas.
    std::vector<std::uint8_t> solid(static_cast<size_t>(width_ * height_));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            solid[static_cast<size_t>(y * width_ + x)] = (row(y)[x] >> 24) > 127 ? 1 : 0;
        }
    }
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               solid[static_cast<size_t>(y * width_ + x)] != 0;
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Only the four direct neighbours count, so corners stay open. The outline lies
            // outside the shape and needs a free pixel around it.
            if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))) {
                set(x, y, c);
            }
        }
    }
}

// Tints the solid pixels whose neighbour at (dx, dy) is not solid: (-1, 0) lights left edges.
// Solid pixels at the canvas border count too. The rim is collected first, so every test sees the
// untouched picture.
void Canvas::rimLight(int dx, int dy, Color c, double amount) {
    std::vector<std::pair<int, int>> rim;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (get(x, y).a > 127 && get(x + dx, y + dy).a <= 127) {
                rim.emplace_back(x, y);
            }
        }
    }
    for (const auto& [x, y] : rim) {
        set(x, y, get(x, y).mix(c, amount));
    }
}

void Canvas::draw(const Canvas& src, int x, int y) {
    cairo_set_source_surface(cr_, src.surface(), x, y);
    cairo_paint(cr_);
}

void Canvas::drawScaled(const Canvas& src, int x, int y, int factor) {
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, factor, factor);
    cairo_set_source_surface(cr_, src.surface(), 0, 0);
    // The filter belongs to the source pattern, so it is set after the source; nearest keeps each
    // source pixel a sharp block of factor by factor.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

Canvas Canvas::mirrored() const {
    Canvas out(width_, height_, kind_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            out.set(width_ - 1 - x, y, get(x, y));
        }
    }
    return out;
}

void Canvas::writePng(const std::filesystem::path& path) const {
    // libpng directly rather than Cairo's writer: Cairo silently drops the alpha channel of a
    // picture that happens to be opaque, and the catalogue fixes each file's channel layout.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool alpha = kind_ == Kind::Transparent;
    const int channels = alpha ? 4 : 3;
    // Rows are packed without padding as straight colour from get, which is what PNG stores, with
    // a fourth byte only for transparent canvases.
    std::vector<png_byte> rows(static_cast<size_t>(width_ * height_ * channels));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Color c = get(x, y);
            png_byte* p = &rows[static_cast<size_t>((y * width_ + x) * channels)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (alpha) {
                p[3] = c.a;
            }
        }
    }
    std::vector<png_bytep> pointers(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        pointers[static_cast<size_t>(y)] = &rows[static_cast<size_t>(y * width_ * channels)];
    }
    // libpng reports errors by jumping back here. The vectors and the file handle are created
    // before this point, so the jump skips no destructors and the throw still releases them.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode " + path.string());
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps these pointers without copying the rows, so both vectors must live until the
    // write is done.
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace assetgen
