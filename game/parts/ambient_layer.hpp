#pragma once

#include "game/parts/state_follower.hpp"

namespace game {

// A layer of the street view (background, rain, power lines, bokeh lights): it follows the
// state and moves on every frame.
class AmbientLayer : public StateFollower {
public:
    virtual void update(double delta) = 0;
};

}  // namespace game
