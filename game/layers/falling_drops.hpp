#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class Container;
class RandomSource;
class Shape;
}  // namespace engine

namespace game {

// The look of a set of rain drops and the ranges their lengths and speeds are drawn from.
struct DropLook {
    double minLength;
    double maxLength;
    // Pixels per second.
    double minSpeed;
    double maxSpeed;
    std::uint32_t color;
    double alpha;
};

// Rain drops made once and only moved: each keeps its length and speed for ever, and one whose
// top has gone below the screen starts again just above it at a new random x.
class FallingDrops {
public:
    struct Drop {
        double x;
        // The streak's top end.
        double y;
        double length;
        double speed;
        engine::Shape* graphic;
    };

    // Adds `count` drops spread over the whole screen to `layer`.
    FallingDrops(engine::Container& layer, engine::RandomSource& random, int count,
                 const DropLook& look);

    void fall(double seconds);
    const std::vector<Drop>& drops() const { return dropList; }

private:
    engine::RandomSource& random;
    std::vector<Drop> dropList;
};

}  // namespace game
