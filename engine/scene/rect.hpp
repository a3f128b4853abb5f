/*
 * Holds a rectangle as its top-left corner and size, working out the far edges on demand.
 */
#pragma once

#include <algorithm>

namespace engine {

// An axis-aligned rectangle in real-valued pixels; width and height are never negative.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // The right and bottom edges lie outside, so an empty rectangle contains no point.
    bool contains(double px, double py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
    // An empty rectangle still counts: one at (0, 0) stretches the result to the origin.
    Rect united(const Rect& other) const {
        const double left = std::min(x, other.x);
        const double top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left,
                std::max(bottom(), other.bottom()) - top};
    }
};

}  // namespace engine
