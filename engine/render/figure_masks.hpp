#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/scene/rect.hpp"

struct _cairo;
struct _cairo_surface;

namespace engine {

class Canvas;

// The coverage of a shape's unsmoothed fills and strokes, kept as 8-bit masks while the shape
// and its place within a pixel stay the same: each frame then composes each colour through its
// mask in one step, instead of tracing, stroking and rasterising the figure again. Unsmoothed
// coverage is all or nothing per pixel, so the pixels are the ones that drawing directly gives.
class FigureMasks {
public:
    // Traces a figure and fills or strokes it in the context it is given.
    using Cover = std::function<void(_cairo*)>;

    FigureMasks() = default;
    ~FigureMasks();
    FigureMasks(const FigureMasks&) = delete;
    FigureMasks& operator=(const FigureMasks&) = delete;

    // The shape's bounds in user space.
    using Bounds = std::function<std::optional<Rect>()>;

    // Called at the start of each paint: whether the masks may be used at the canvas's
    // placement. A shape is drawn directly after a change and at a new place within a pixel,
    // and through masks from its second paint there on, so that a shape redrawn or moved by
    // fractions of a pixel every frame costs no more than drawing it.
    bool settle(const Canvas& canvas, const Bounds& ownBounds);
    // Lays the 0xRRGGBB colour at `alpha` through mask `index` onto the canvas's target,
    // covered with `cover` the first time. Only after `settle` has returned true in this paint,
    // for the canvas `settle` saw.
    void paint(const Canvas& canvas, std::size_t index, const Cover& cover, std::uint32_t color,
               double alpha);
    // Forgets the masks and the placement (the shape changed).
    void reset();

private:
    void dropMasks();

    // The context's transform, with its shift reduced to the part within a pixel.
    struct Placement {
        double xx = 0;
        double yx = 0;
        double xy = 0;
        double yy = 0;
        double fractionX = 0;
        double fractionY = 0;
        bool operator==(const Placement&) const = default;
    };

    std::optional<Placement> placement_;
    std::vector<_cairo_surface*> masks_;
    // Set by `settle` for the paint under way: the masks' top-left pixel on the target, and the
    // target's device offset.
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    double deviceX_ = 0;
    double deviceY_ = 0;
};

}  // namespace engine
