#pragma once

#include <cstdint>

namespace engine {
class Shape;
}

namespace game {

// A filled rounded rectangle with a 1 px outline. The outline is drawn on the rectangle's
// outermost pixels, so the whole drawing covers exactly the rectangle's pixel span.
struct OutlinedPlate {
    double x;
    double y;
    double width;
    double height;
    double radius;
    std::uint32_t fill;
    double fillAlpha;
    std::uint32_t outline;
    double outlineAlpha;
};

// Replaces the shape's drawing with the plate.
void drawOutlinedPlate(engine::Shape& shape, const OutlinedPlate& plate);

}  // namespace game
