#pragma once

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/rng.hpp"

namespace assetgen {

// The pieces every night scene is built from: dithered skies, city blocks with lit windows,
// neon signs with their glow, rain, and the wet ground that mirrors it all.
class SceneKit {
public:
    // A vertical blend from `top` to `bottom`, dithered in a 4 × 4 pattern (pixel-art bands).
    static void gradient(Canvas& c, int x, int y, int w, int h, Color top, Color bottom);
    // A building face with rows of windows, a share of them lit.
    static void building(Canvas& c, Rng& rng, int x, int y, int w, int h, Color wall, double lit);
    // A neon sign: a glowing frame with block glyphs inside, and light spilling around it.
    static void neonSign(Canvas& c, Rng& rng, int x, int y, int w, int h, Color neon);
    // Slanted rain streaks over the whole picture.
    static void rain(Canvas& c, Rng& rng, int count, double alpha);
    // Wet ground: rows below `horizon` show the picture above it mirrored, darkened and
    // rippled, as on a rain-soaked street.
    static void reflect(Canvas& c, Rng& rng, int horizon, double strength);
    // Fine noise in the given rectangle: grain of asphalt or concrete.
    static void grain(Canvas& c, Rng& rng, int x, int y, int w, int h, int amount);
};

}  // namespace assetgen
