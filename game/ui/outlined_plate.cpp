#include "game/ui/outlined_plate.hpp"

#include "engine/scene/shape.hpp"

namespace game {

void drawOutlinedPlate(engine::Shape& shape, const OutlinedPlate& plate) {
    // A 1 px line centred half a pixel inside the edge fills the edge pixels and nothing
    // outside them.
    shape.clear()
        .roundRect(plate.x, plate.y, plate.width, plate.height, plate.radius)
        .fill(plate.fill, plate.fillAlpha)
        .roundRect(plate.x + 0.5, plate.y + 0.5, plate.width - 1, plate.height - 1,
                   plate.radius - 0.5)
        .stroke(1, plate.outline, plate.outlineAlpha);
}

}  // namespace game
