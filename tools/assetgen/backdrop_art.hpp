#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The full-screen 240 × 193 pictures of the street: the title cover, the rooftop idle view and
// the two encounter backdrops.
class BackdropArt {
public:
    static constexpr int WIDTH = 240;
    static constexpr int HEIGHT = 193;

    static Canvas cover();
    static Canvas rooftop();
    static Canvas alley();
    static Canvas arcade();
};

}  // namespace assetgen
