#pragma once

#include <algorithm>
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

// Replaces areas that overlap by the smallest area holding both, until none overlap; empty areas
// are dropped.
inline void joinOverlapping(std::vector<PixelArea>& areas) {
    std::erase_if(areas, [](const PixelArea& area) { return area.empty(); });
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size();) {
                if (areas[i].intersects(areas[j])) {
                    areas[i] = areas[i].united(areas[j]);
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    joined = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

}  // namespace engine
