#pragma once

#include "tools/assetgen/sound.hpp"

namespace assetgen {

// The rain beds, each a seamless loop: street rain, the idle view's rain and the roof it drums
// on, and rain heard through the room's window.
class RainSynth {
public:
    static Sound street();
    static Sound idle();
    static Sound roof();
    static Sound room();
};

}  // namespace assetgen
