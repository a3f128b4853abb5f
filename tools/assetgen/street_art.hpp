#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The street seen from above, 240 × 507: wet asphalt, lane marks, kerbs, neon signs and puddles.
// Everything is drawn modulo the height, so the last row runs on into the first and stacked
// copies scroll without a seam.
class StreetArt {
public:
    static constexpr int WIDTH = 240;
    static constexpr int HEIGHT = 507;

    static Canvas tile();
};

}  // namespace assetgen
