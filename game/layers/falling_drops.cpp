/*
 * Creates a fixed set of rain streaks as shapes in a layer and moves them down with the time
 * passed. The constructor draws each streak once; fall then updates the stored position and copies
 * it to the shape. The shapes must stay alive as long as fall is called, since the drops hold
 * plain pointers to them.
 */
#include "game/layers/falling_drops.hpp"

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "game/random_draws.hpp"
#include "game/screen_size.hpp"

namespace game {

FallingDrops::FallingDrops(engine::Container& layer, engine::RandomSource& randomSource, int count,
                           const DropLook& look)
    : random(randomSource) {
    dropList.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double length = drawBetween(random, look.minLength, look.maxLength);
        const double speed = drawBetween(random, look.minSpeed, look.maxSpeed);
        const double x = drawBetween(random, 0, SCREEN_SIZE.width);
        const double y = drawBetween(random, 0, SCREEN_SIZE.height);
        // Drawn once at the origin; falling only moves the node.
        auto* graphic = layer.emplaceChild<engine::Shape>();
        graphic->moveTo(0, 0).lineTo(0, length).stroke(1, look.color, look.alpha);
        graphic->setPosition(x, y);
        dropList.push_back({x, y, length, speed, graphic});
    }
}

void FallingDrops::fall(double seconds) {
    for (Drop& drop : dropList) {
        drop.y += drop.speed * seconds;
        // Restarts just above the screen; the overshoot is not carried over.
        if (drop.y > SCREEN_SIZE.height) {
            // A drop of length 8 restarts at y = -8, so its lower end just touches the screen's
            // top edge.
            drop.y = -drop.length;
            drop.x = drawBetween(random, 0, SCREEN_SIZE.width);
        }
        drop.graphic->setPosition(drop.x, drop.y);
    }
}

}  // namespace game
