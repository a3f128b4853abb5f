#pragma once

#include "engine/scene/point.hpp"
#include "engine/scene/rect.hpp"

namespace engine {

// Scale then translate: the only transforms the scene graph needs (no rotation).
struct Transform {
    double scaleX = 1;
    double scaleY = 1;
    double translateX = 0;
    double translateY = 0;

    bool operator==(const Transform&) const = default;

    Point apply(Point p) const { return {p.x * scaleX + translateX, p.y * scaleY + translateY}; }

    // Applies `inner` first, then this.
    Transform then(const Transform& inner) const {
        return {scaleX * inner.scaleX, scaleY * inner.scaleY,
                scaleX * inner.translateX + translateX, scaleY * inner.translateY + translateY};
    }

    bool invertible() const { return scaleX != 0 && scaleY != 0; }
    Point applyInverse(Point p) const {
        return {(p.x - translateX) / scaleX, (p.y - translateY) / scaleY};
    }

    // The image of a rectangle; a negative scale (mirroring) swaps its edges.
    Rect apply(const Rect& r) const {
        const Point a = apply(Point{r.x, r.y});
        const Point b = apply(Point{r.right(), r.bottom()});
        const double left = std::min(a.x, b.x);
        const double top = std::min(a.y, b.y);
        return {left, top, std::max(a.x, b.x) - left, std::max(a.y, b.y) - top};
    }
};

}  // namespace engine
