#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

// A rectangle of whole pixels on the surface.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelArea&) const = default;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    PixelArea intersected(const PixelArea& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        return {left, top, std::min(right(), other.right()) - left,
                std::min(bottom(), other.bottom()) - top};
    }
    bool intersects(const PixelArea& other) const { return !intersected(other).empty(); }
    int area() const { return empty() ? 0 : width * height; }
    // The smallest area holding both.
    PixelArea united(const PixelArea& other) const {
        const int left = std::min(x, other.x);
        const int top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left,
                std::max(bottom(), other.bottom()) - top};
    }
};

// Replaces areas that `join(a, b)` pairs by the smallest area holding both, until no two
// left would join; empty areas are dropped. Each area in turn takes in those kept before it that
// it joins, until it meets none, and is kept.
template <typename Join>
void joinAreas(std::vector<PixelArea>& areas, const Join& join) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        PixelArea area = areas[i];
        if (area.empty()) {
            continue;
        }
        for (std::size_t j = 0; j < kept;) {
            if (join(area, areas[j])) {
                area = area.united(areas[j]);
                areas[j] = areas[--kept];
                j = 0;
            } else {
                ++j;
            }
        }
        areas[kept++] = area;
    }
    areas.resize(kept);
}

// Joins areas that overlap.
inline void joinOverlapping(std::vector<PixelArea>& areas) {
    joinAreas(areas, [](const PixelArea& a, const PixelArea& b) { return a.intersects(b); });
}

// Gives the items whose pixels touch, directly or through others, one label: the index of the
// first of them. Empty pixels touch nothing.
template <typename Item>
void labelTouching(std::span<Item> items, PixelArea Item::*pixels, std::size_t Item::*label) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].*label = i;
        for (std::size_t j = 0; j < i; ++j) {
            const std::size_t mine = items[i].*label;
            const std::size_t theirs = items[j].*label;
            if (theirs != mine && (items[i].*pixels).intersects(items[j].*pixels)) {
                for (std::size_t k = 0; k <= i; ++k) {
                    if (items[k].*label == std::max(mine, theirs)) {
                        items[k].*label = std::min(mine, theirs);
                    }
                }
            }
        }
    }
}

}  // namespace engine
