#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/scene/node_drawing.hpp"
#include "engine/scene/shape.hpp"
#include "tests/engine/render/placed_canvas.hpp"

namespace engine {
namespace {

constexpr int SIZE = 96;

// A picture to paint on, with the device offset of a layer that starts at (offsetX, offsetY).
class Target {
public:
    Target(double offsetX, double offsetY)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE),
                   cairo_surface_destroy) {
        cairo_surface_set_device_offset(surface_.get(), offsetX, offsetY);
    }

    // Clears the picture to a grey backdrop and paints the shape on it at `place`.
    void paint(const Shape& shape, const cairo_matrix_t& place, double alpha) {
        cairo_t* cr = cairo_create(surface_.get());
        cairo_set_source_rgb(cr, 0.25, 0.5, 0.75);
        cairo_paint(cr);
        cairo_set_matrix(cr, &place);
        Canvas canvas = testing::placedCanvas(cr);
        shape.drawing().paint(canvas, alpha);
        cairo_destroy(cr);
        cairo_surface_flush(surface_.get());
    }

    std::vector<unsigned char> pixels() const {
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        return {data, data + std::size_t(cairo_image_surface_get_stride(surface_.get())) * SIZE};
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
};

struct ShapeCase {
    std::string name;
    std::function<void(Shape&)> draw;
};

struct PlaceCase {
    std::string name;
    cairo_matrix_t matrix;
    double offsetX = 0;
    double offsetY = 0;
};

const std::vector<ShapeCase>& shapes() {
    static const std::vector<ShapeCase> list = {
        {"outlined plate",
         [](Shape& s) { s.roundRect(-30, -7, 60, 14, 4).fill(0x202020, 0.6).stroke(2, 0xFFFFFF); }},
        {"cross",
         [](Shape& s) {
             s.moveTo(-4, -4).lineTo(4, 4).stroke(1.5, 0xFF00FF);
             s.moveTo(4, -4).lineTo(-4, 4).stroke(1.5, 0xFF00FF);
         }},
        {"circle", [](Shape& s) { s.circle(3, 2, 11.5).fill(0x40E0FF, 0.8); }},
        {"cable",
         [](Shape& s) { s.moveTo(-40, 0).quadraticCurveTo(0, 25, 40, -3).stroke(1, 0x101010); }},
    };
    return list;
}

const std::vector<PlaceCase>& places() {
    static const std::vector<PlaceCase> list = {
        {"whole pixels", {1, 0, 0, 1, 48, 40}},
        {"within a pixel", {1, 0, 0, 1, 47.3, 40.61}},
        {"scaled", {1.7, 0, 0, 0.8, 45.5, 44.25}},
        {"mirrored", {-1, 0, 0, 1, 50.5, 48}},
        {"in a layer", {1, 0, 0, 1, 30.4, 70.2}, -13, 22},
    };
    return list;
}

// A kept mask gives the pixels that drawing the shape directly gives, wherever and however
// opaque it is drawn.
TEST(FigureMasks, PaintsWhatDrawingDirectlyPaints) {
    for (const ShapeCase& shapeCase : shapes()) {
        for (const PlaceCase& place : places()) {
            for (const double alpha : {1.0, 0.55, 0.02}) {
                SCOPED_TRACE(shapeCase.name + ", " + place.name + ", alpha " +
                             std::to_string(alpha));
                Shape direct;
                shapeCase.draw(direct);
                Target expected{place.offsetX, place.offsetY};
                expected.paint(direct, place.matrix, alpha);

                Shape kept;
                shapeCase.draw(kept);
                Target target{place.offsetX, place.offsetY};
                // The first paint at a place draws directly; the second makes the masks, the
                // third reuses them.
                for (int paint = 0; paint < 3; ++paint) {
                    target.paint(kept, place.matrix, alpha);
                    ASSERT_EQ(target.pixels(), expected.pixels()) << "paint " << paint + 1;
                }
            }
        }
    }
}

// Moved by whole pixels, a shape keeps its masks; they land at its new place.
TEST(FigureMasks, FollowsAShapeMovedByWholePixels) {
    Shape kept;
    shapes()[0].draw(kept);
    Target target{0, 0};
    cairo_matrix_t place{1, 0, 0, 1, 40.5, 30.25};
    target.paint(kept, place, 1);
    target.paint(kept, place, 1);
    for (const double dx : {7.0, -19.0}) {
        place.x0 += dx;
        place.y0 += 3;
        Shape direct;
        shapes()[0].draw(direct);
        Target expected{0, 0};
        expected.paint(direct, place, 1);
        target.paint(kept, place, 1);
        EXPECT_EQ(target.pixels(), expected.pixels()) << "moved by " << dx;
    }
}

// A shape drawn anew after its masks were made shows its new drawing.
TEST(FigureMasks, ForgetsTheMasksWhenTheShapeChanges) {
    Shape kept;
    kept.circle(0, 0, 10).fill(0xFF0000);
    Target target{0, 0};
    const cairo_matrix_t place{1, 0, 0, 1, 48, 48};
    for (int paint = 0; paint < 3; ++paint) {
        target.paint(kept, place, 1);
    }
    kept.clear().rect(-20, -5, 40, 10).fill(0x00FF00).stroke(1, 0x0000FF);
    target.paint(kept, place, 1);

    Shape direct;
    direct.rect(-20, -5, 40, 10).fill(0x00FF00).stroke(1, 0x0000FF);
    Target expected{0, 0};
    expected.paint(direct, place, 1);
    EXPECT_EQ(target.pixels(), expected.pixels());
}

}  // namespace
}  // namespace engine
