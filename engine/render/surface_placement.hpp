#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/scene/blur_filter.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_drawing.hpp"
#include "engine/scene/pixel_area.hpp"
#include "engine/scene/rect.hpp"
#include "engine/scene/transform.hpp"

// How nodes land on the drawing surface: shared by the renderer and by what tracks the
// surface's changes, so that both agree on which pixels a drawing touches.
namespace engine::placement {

// A node scaled to nothing, or placed nowhere, shows nothing (and must not reach Cairo, whose
// context would stop drawing for good).
inline bool placeable(const Transform& t) {
    return t.invertible() && std::isfinite(t.scaleX + t.scaleY + t.translateX + t.translateY);
}

// Whether the node, drawn with the given opacity, draws nothing.
inline bool drawsNothing(const Node& node, double alpha) {
    return !node.visible() || !(alpha > 0) || !placeable(node.localTransform());
}

// Whether `holder` is `node` or holds it.
inline bool holds(const Node& holder, const Node* node) {
    for (; node != nullptr; node = node->parent()) {
        if (node == &holder) {
            return true;
        }
    }
    return false;
}

// Whether the node is drawn off-screen and blurred as one picture.
inline bool blurred(const Node& node) {
    return node.blur() && std::isfinite(node.blur()->strength);
}

// The whole pixels a rectangle touches within `limits`; empty when it misses them.
inline PixelArea touchedPixels(const Rect& r, const PixelArea& limits) {
    const double left = std::max(r.x, double(limits.x));
    const double top = std::max(r.y, double(limits.y));
    const double right = std::min(r.right(), double(limits.right()));
    const double bottom = std::min(r.bottom(), double(limits.bottom()));
    if (!(right > left && bottom > top)) {
        return {};
    }
    const int x = int(std::floor(left));
    const int y = int(std::floor(top));
    return {x, y, int(std::ceil(right)) - x, int(std::ceil(bottom)) - y};
}

inline PixelArea grown(const PixelArea& area, int margin) {
    return {area.x - margin, area.y - margin, area.width + 2 * margin, area.height + 2 * margin};
}

// The pixels of `surface` that the node's own drawing, placed by `t`, may touch: its ink's
// whole pixels and one more around them for rounding.
inline PixelArea inkPixels(const Node& node, const Transform& t, const PixelArea& surface) {
    const std::optional<Rect> ink = node.drawing().inkBounds();
    const PixelArea touched = ink ? touchedPixels(t.apply(*ink), surface) : PixelArea{};
    return touched.empty() ? touched : grown(touched, 1).intersected(surface);
}

// How far a blur spreads a pixel.
inline int blurMargin(const BlurFilter& filter) {
    return int(std::ceil(2 * std::abs(filter.strength)));
}

// Where a child of a blurred group placed by `place` draws on the surface before the blur;
// none when it draws nothing.
inline std::optional<Rect> partOnSurface(const Node& child, const Transform& place) {
    const Transform t = child.localTransform();
    const std::optional<Rect> bounds = child.contentBounds();
    if (!child.visible() || !placeable(t) || !bounds) {
        return std::nullopt;
    }
    return place.apply(t.apply(*bounds));
}

inline bool anyNan(const Rect& r) {
    return std::isnan(r.x + r.y + r.width + r.height);
}

// The area a blurred group's picture covers when placed by `t`: its visible bounds on the
// surface, rounded outwards and grown by the blur's full reach; none when nothing of it shows.
inline std::optional<PixelArea> blurRegion(const Node& node, const Transform& t,
                                           const BlurFilter& filter, const PixelArea& surface) {
    const std::optional<Rect> bounds = node.contentBounds();
    const PixelArea visible = bounds ? touchedPixels(t.apply(*bounds), surface) : PixelArea{};
    if (visible.empty()) {
        return std::nullopt;
    }
    return grown(visible, blurMargin(filter));
}

}  // namespace engine::placement
