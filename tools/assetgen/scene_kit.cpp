/*
 * Paints the parts of a night scene straight onto the caller's canvas and keeps no state of its
 * own. Chance comes from the caller's Rng, so the picture depends on its seed and on the order of
 * the calls that share it. The reflection and the grain work from pixels already on the canvas, so
 * they belong after the drawing they should affect.
 */
#include "tools/assetgen/scene_kit.hpp"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/palette.hpp"

namespace assetgen {

namespace {

// Holds the ranks 0 to 15 once each, spread so that neighbouring cells differ widely; gradient()
// turns them into rounding thresholds.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

// The threshold is taken from canvas coordinates, not from the rectangle's own, so the patterns of
// adjoining gradients line up.
void SceneKit::gradient(Canvas& c, int x, int y, int w, int h, Color top, Color bottom) {
    constexpr int BANDS = 6;
    for (int j = 0; j < h; ++j) {
        const double t = h > 1 ? static_cast<double>(j) / (h - 1) : 0;
        for (int i = 0; i < w; ++i) {
            const double threshold = (BAYER[(y + j) & 3][(x + i) & 3] + 0.5) / 16.0;
            // At t = 0.25 the sum is 1.5 plus the threshold: ranks 8 to 15 reach 2 and give level
            // 2/6, the other half stay at 1/6. The first row is pure `top` and the last pure
            // `bottom`.
            const double level = std::floor(t * BANDS + threshold) / BANDS;
            c.set(x + i, y + j, top.mix(bottom, std::clamp(level, 0.0, 1.0)));
        }
    }
}

void SceneKit::building(Canvas& c, Rng& rng, int x, int y, int w, int h, Color wall, double lit) {
    c.fillRect(x, y, w, h, wall);
    c.fillRect(x, y, w, 1, wall.mix(palette::GREY, 0.25));
    static constexpr Color LIGHTS[] = {palette::AMBER, palette::YELLOW, Color::hex(0xFFD8A0),
                                       palette::PINK, palette::CYAN};
    // Windows are 2 × 2 on a 4 × 5 pitch, and the bounds leave at least one wall pixel to the
    // right and below.
    for (int wy = y + 3; wy + 2 < y + h; wy += 5) {
        for (int wx = x + 2; wx + 2 < x + w; wx += 4) {
            // A lit window takes three random numbers and a dark one takes one, so a change of
            // `lit` or of the size shifts whatever is drawn later from the same rng.
            if (rng.uniform() < lit) {
                const Color light = LIGHTS[rng.below(5)].scaled(rng.range(0.55, 1.0));
                c.fillRect(wx, wy, 2, 2, light);
            } else {
                c.fillRect(wx, wy, 2, 2, wall.scaled(0.6));
            }
        }
    }
}

void SceneKit::neonSign(Canvas& c, Rng& rng, int x, int y, int w, int h, Color neon) {
    // The light goes down first, so that the dark panel covers its middle and the glow shows
    // around the sign.
    c.lightPool(x + w / 2.0, y + h / 2.0, w * 0.9 + 8, h * 0.9 + 8, neon, 0.35);
    c.fillRect(x, y, w, h, palette::INK);
    c.fillRect(x, y, w, 1, neon);
    c.fillRect(x, y + h - 1, w, 1, neon);
    c.fillRect(x, y, 1, h, neon);
    c.fillRect(x + w - 1, y, 1, h, neon);
    // Glyphs: blocky characters on a 3 × 4 grid, along the sign's long side.
    const bool vertical = h > w;
    // One glyph per 6 pixels of the long side: a 48 × 12 sign gets 8, starting at x + 2, x + 8 and
    // so on to x + 44. A square sign counts as horizontal.
    const int cells = (vertical ? h : w) / 6;
    for (int k = 0; k < cells; ++k) {
        const int gx = vertical ? x + (w - 3) / 2 : x + 2 + k * 6;
        const int gy = vertical ? y + 2 + k * 6 : y + (h - 4) / 2;
        for (int py = 0; py < 4; ++py) {
            for (int px = 0; px < 3; ++px) {
                if (rng.uniform() < 0.55) {
                    c.set(gx + px, gy + py, neon.mix(palette::WHITE, 0.35));
                }
            }
        }
    }
}

void SceneKit::rain(Canvas& c, Rng& rng, int count, double alpha) {
    for (int i = 0; i < count; ++i) {
        // Starting up to 10 pixels outside both sides keeps the edges as wet as the middle. Rows
        // stop early enough for the longest streak, 9 pixels, to end on the canvas, which must be
        // more than 10 pixels high.
        const int x = rng.below(c.width() + 20) - 10;
        const int y = rng.below(c.height() - 10);
        const int len = 4 + rng.below(6);
        for (int k = 0; k < len; ++k) {
            // The integer division moves the streak one pixel left per three rows, while its
            // strength grows from half of `alpha` towards the full value.
            c.blend(x - k / 3, y + k, palette::RAIN, alpha * (0.5 + 0.5 * k / len));
        }
    }
}

void SceneKit::reflect(Canvas& c, Rng& rng, int horizon, double strength) {
    for (int y = horizon; y < c.height(); ++y) {
        // Row `horizon` mirrors the row just above it, the next one the row above that. Sources
        // lie above the horizon and are not written here, so the canvas can be read and changed in
        // one pass.
        const int src = 2 * horizon - y - 1;
        if (src < 0) {
            break;
        }
        // One shift of -1, 0 or 1 for the whole row makes the ripple; the read can therefore fall
        // one pixel outside the canvas at either side.
        const int shift = rng.below(3) - 1;
        const double fade = strength * (1.0 - 0.6 * (y - horizon) / double(c.height() - horizon));
        for (int x = 0; x < c.width(); ++x) {
            const Color mirrored = c.get(x + shift, src);
            c.glow(x, y, mirrored, fade * 0.8);
        }
    }
}

void SceneKit::grain(Canvas& c, Rng& rng, int x, int y, int w, int h, int amount) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const Color p = c.get(i, j);
            // The same offset goes to all three channels, so brightness changes rather than tint.
            // An amount of 4 gives -4 to 4.
            const int d = rng.below(2 * amount + 1) - amount;
            auto ch = [d](std::uint8_t v) {
                // The sum is an int and is clamped before narrowing: 2 - 4 becomes 0 instead of
                // wrapping to 254.
                return static_cast<std::uint8_t>(std::clamp(v + d, 0, 255));
            };
            c.set(i, j, {ch(p.r), ch(p.g), ch(p.b), p.a});
        }
    }
}

}  // namespace assetgen
