#pragma once

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/look.hpp"
#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// The heroine's strip: 41 frames of 192 × 96 — walking towards the viewer, idling, sword
// ready, the sword attack and the fall.
class HeroineArt {
public:
    static StripLayout layout();
    static Canvas strip();
    // How she is dressed, for the pictures that show her outside the strip.
    static Look look();
};

}  // namespace assetgen
