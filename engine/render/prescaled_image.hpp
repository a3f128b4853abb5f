#pragma once

#include "engine/scene/point.hpp"
#include "engine/scene/rect.hpp"

struct _cairo_surface;

namespace engine {

class Canvas;

// A stretched picture scaled once and kept: while its size on screen and its place within a
// pixel stay the same, each frame copies the kept pixels instead of resampling the source.
// The kept picture is the one smooth scaling draws there, pixel for pixel.
class PrescaledImage {
public:
    PrescaledImage() = default;
    ~PrescaledImage();
    PrescaledImage(const PrescaledImage&) = delete;
    PrescaledImage& operator=(const PrescaledImage&) = delete;

    // Draws `source` (of size `sourceSize`) stretched over `drawn` in the canvas's user space,
    // smoothed, at the given alpha. False, with nothing drawn, when the canvas's place mirrors
    // the picture, or the picture on screen would be too large to keep.
    bool paint(const Canvas& canvas, _cairo_surface* source, Point sourceSize, const Rect& drawn,
               double alpha);
    // Forgets the kept pixels (the source changed); the next paint scales afresh.
    void reset();

private:
    struct Key {
        double scaleX = 0;
        double scaleY = 0;
        double fractionX = 0;
        double fractionY = 0;
        bool operator==(const Key&) const = default;
    };

    void rescale(_cairo_surface* source, Point sourceSize, const Key& key);

    _cairo_surface* scaled_ = nullptr;
    // Whether scaled_ holds the current source as `key_` places it.
    bool kept_ = false;
    // Whether every kept pixel is opaque, so that it can be copied rather than blended.
    bool keptOpaque_ = false;
    Key key_;
};

}  // namespace engine
