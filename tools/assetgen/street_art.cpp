#include "tools/assetgen/street_art.hpp"

#include <functional>

#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/rng.hpp"
#include "tools/assetgen/scene_kit.hpp"

namespace assetgen {

namespace {

constexpr int ROAD_LEFT = 38;
constexpr int ROAD_RIGHT = 202;
// Sidewalk slabs and lane dashes repeat a whole number of times down the tile.
constexpr int SLAB = 13;
constexpr int DASH_PERIOD = 39;

// Draws something at y and one tile above and below, so that what crosses the bottom edge
// comes back in at the top.
void wrapped(int y, const std::function<void(int)>& draw) {
    for (int offset : {-StreetArt::HEIGHT, 0, StreetArt::HEIGHT}) {
        draw(y + offset);
    }
}

void sidewalks(Canvas& c) {
    for (const auto& [x0, x1] : {std::pair{0, ROAD_LEFT - 4}, std::pair{ROAD_RIGHT + 4, 240}}) {
        c.fillRect(x0, 0, x1 - x0, StreetArt::HEIGHT, palette::CONCRETE.scaled(0.7));
        for (int y = 0; y < StreetArt::HEIGHT; y += SLAB) {
            c.fillRect(x0, y, x1 - x0, 1, palette::DUSK);
        }
        for (int x = x0 + 6; x < x1; x += SLAB) {
            c.fillRect(x, 0, 1, StreetArt::HEIGHT, palette::DUSK);
        }
    }
    // Kerbs: a pale edge with a dark gutter on the road side.
    c.fillRect(ROAD_LEFT - 4, 0, 3, StreetArt::HEIGHT, palette::GREY);
    c.fillRect(ROAD_LEFT - 1, 0, 1, StreetArt::HEIGHT, palette::INK);
    c.fillRect(ROAD_RIGHT + 1, 0, 3, StreetArt::HEIGHT, palette::GREY);
    c.fillRect(ROAD_RIGHT, 0, 1, StreetArt::HEIGHT, palette::INK);
    // Building fronts at both edges.
    c.fillRect(0, 0, 6, StreetArt::HEIGHT, palette::NIGHT);
    c.fillRect(234, 0, 6, StreetArt::HEIGHT, palette::NIGHT);
}

void road(Canvas& c, Rng& rng) {
    c.fillRect(ROAD_LEFT, 0, ROAD_RIGHT - ROAD_LEFT, StreetArt::HEIGHT, palette::ASPHALT);
    SceneKit::grain(c, rng, ROAD_LEFT, 0, ROAD_RIGHT - ROAD_LEFT, StreetArt::HEIGHT, 4);
    // Lane dashes and the double centre line.
    for (int y = 0; y < StreetArt::HEIGHT; y += DASH_PERIOD) {
        c.fillRect(79, y, 2, 20, palette::PALE.scaled(0.75));
        c.fillRect(160, y, 2, 20, palette::PALE.scaled(0.75));
    }
    c.fillRect(117, 0, 2, StreetArt::HEIGHT, palette::AMBER.scaled(0.7));
    c.fillRect(121, 0, 2, StreetArt::HEIGHT, palette::AMBER.scaled(0.7));
    // A zebra crossing.
    for (int x = ROAD_LEFT + 4; x < ROAD_RIGHT - 4; x += 10) {
        if (x > 112 && x < 124) {
            continue;
        }
        c.fillRect(x, 300, 6, 34, palette::PALE.scaled(0.8));
    }
    c.fillRect(ROAD_LEFT, 340, ROAD_RIGHT - ROAD_LEFT, 2, palette::PALE.scaled(0.7));
    // Manholes.
    for (const auto& [x, y] : {std::pair{98, 120}, std::pair{146, 430}}) {
        c.fillEllipse(x, y, 6, 6, palette::INK);
        c.fillEllipse(x, y, 5, 5, palette::WET);
        c.fillRect(x - 4, y, 9, 1, palette::INK);
        c.fillRect(x, y - 4, 1, 9, palette::INK);
    }
}

// A neon sign on a shopfront, seen from above, and the light it throws on the wet ground.
void sign(Canvas& c, Rng& rng, int x, int y, int w, int h, Color neon) {
    // The wet road mirrors the sign as a long soft smear beside the kerb.
    const double smearX = x < 120 ? ROAD_LEFT + 14 : ROAD_RIGHT - 14;
    wrapped(y, [&](int yy) {
        c.lightPool(x + w / 2.0, yy + h / 2.0, 46, h + 26, neon, 0.45);
        c.lightPool(smearX, yy + h / 2.0, 12, h + 34, neon, 0.3);
    });
    wrapped(y, [&](int yy) {
        Rng glyphs(rng.next());
        SceneKit::neonSign(c, glyphs, x, yy, w, h, neon);
    });
}

void puddle(Canvas& c, int x, int y, int rx, int ry, Color light) {
    wrapped(y, [&](int yy) {
        c.fillEllipse(x, yy, rx, ry, palette::NIGHT.mix(palette::VIOLET, 0.3));
        c.fillEllipse(x + rx * 0.2, yy - ry * 0.2, rx * 0.6, ry * 0.45, light.scaled(0.45));
        c.fillRect(x - rx * 0.4, yy - 1, rx * 0.3, 1, light.mix(palette::WHITE, 0.4));
    });
}

void lamp(Canvas& c, int x, int y) {
    wrapped(y, [&](int yy) {
        c.lightPool(x, yy, 38, 38, palette::AMBER, 0.3);
        c.fillEllipse(x, yy, 3, 3, palette::INK);
        c.fillEllipse(x, yy, 2, 2, palette::YELLOW);
    });
}

}  // namespace

Canvas StreetArt::tile() {
    Canvas c(WIDTH, HEIGHT, Canvas::Kind::Opaque);
    Rng rng(301);
    road(c, rng);
    sidewalks(c);
    SceneKit::grain(c, rng, 0, 0, ROAD_LEFT - 4, HEIGHT, 3);
    SceneKit::grain(c, rng, ROAD_RIGHT + 4, 0, WIDTH - ROAD_RIGHT - 4, HEIGHT, 3);
    puddle(c, 70, 60, 14, 5, palette::MAGENTA);
    puddle(c, 170, 210, 18, 6, palette::CYAN);
    puddle(c, 140, 380, 12, 4, palette::RED);
    puddle(c, 20, 460, 9, 4, palette::AMBER);
    puddle(c, 60, 250, 10, 3, palette::CYAN);
    puddle(c, 222, 100, 8, 3, palette::MAGENTA);
    lamp(c, 33, 170);
    lamp(c, 207, 420);
    sign(c, rng, 1, 20, 7, 40, palette::MAGENTA);
    sign(c, rng, 1, 140, 7, 28, palette::CYAN);
    sign(c, rng, 1, 250, 7, 46, palette::RED);
    sign(c, rng, 1, 380, 7, 34, palette::AMBER);
    sign(c, rng, 232, 70, 7, 36, palette::RED);
    sign(c, rng, 232, 200, 7, 50, palette::MAGENTA);
    sign(c, rng, 232, 330, 7, 30, palette::CYAN);
    sign(c, rng, 232, 455, 7, 40, palette::GREEN);
    // Streaks of rain caught in the light.
    SceneKit::rain(c, rng, 90, 0.25);
    return c;
}

}  // namespace assetgen
