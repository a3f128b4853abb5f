#pragma once

#include <cairo.h>

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "tools/assetgen/color.hpp"

namespace assetgen {

struct Point {
    double x = 0, y = 0;
};

// A picture being drawn: a Cairo image surface with hard-edged (unantialiased) shapes and
// direct pixel access. Opaque canvases are written as RGB PNG files, transparent ones as RGBA.
class Canvas {
public:
    enum class Kind { Opaque, Transparent };

    Canvas(int width, int height, Kind kind);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }
    // A Cairo context for shapes: no antialiasing, so every edge stays a pixel edge.
    cairo_t* cr() const { return cr_; }

    Color get(int x, int y) const;
    // Writes a pixel; coordinates outside the canvas are ignored.
    void set(int x, int y, Color c);
    // Paints `c` over the pixel with the colour's alpha times `alpha`.
    void blend(int x, int y, Color c, double alpha = 1.0);
    // Adds light: the pixel moves towards `c` by `amount`, never darker.
    void glow(int x, int y, Color c, double amount);

    void fill(Color c);
    void fillRect(double x, double y, double w, double h, Color c);
    void fillEllipse(double cx, double cy, double rx, double ry, Color c);
    void fillPolygon(std::initializer_list<Point> points, Color c);
    // A stroke of the given width with round ends, e.g. a limb.
    void stroke(Point a, Point b, double width, Color c);
    // A one-pixel line, pixel exact.
    void line(int x0, int y0, int x1, int y1, Color c);
    // A soft round light added to the picture, strongest at the centre.
    void lightPool(double cx, double cy, double rx, double ry, Color c, double strength);

    // Gives every transparent pixel that touches an opaque one the colour `c`: the dark outline
    // that keeps sprites readable over any ground.
    void outline(Color c);
    // Tints the opaque pixels whose neighbour at (dx, dy) is transparent: a rim of coloured
    // light on one side of a figure.
    void rimLight(int dx, int dy, Color c, double amount);

    // Copies `src` onto this canvas with its top-left at (x, y), alpha-composited.
    void draw(const Canvas& src, int x, int y);
    // Draws `src` scaled by an integer factor with nearest sampling.
    void drawScaled(const Canvas& src, int x, int y, int factor);
    Canvas mirrored() const;

    void writePng(const std::filesystem::path& path) const;

private:
    std::uint32_t* row(int y) const;
    void setSource(Color c) const;

    int width_;
    int height_;
    Kind kind_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace assetgen
