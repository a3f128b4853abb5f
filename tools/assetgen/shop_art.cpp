/*
 * Paints the shop from back to front on one opaque canvas: wall, shelves, sign, lamp light,
 * shopkeeper, then the counter and what stands on it. Later shapes cover earlier ones, so the
 * order of the calls decides what is in front. One generator with a fixed seed runs through both
 * shelves and the sign, which makes the picture repeatable but lets a change in the first shelf
 * alter the rest.
 */
#include "tools/assetgen/shop_art.hpp"

#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/rng.hpp"
#include "tools/assetgen/scene_kit.hpp"

namespace assetgen {

namespace {

constexpr Color WALL = Color::hex(0x1A2232);
constexpr Color SHELF = Color::hex(0x3A2C2A);
constexpr Color COUNTER = Color::hex(0x4A3030);

// Fills four boards at y = 30, 52, 74 and 96 with goods of random size whose feet rest on the
// board.
void shelves(Canvas& c, Rng& rng, int x, int w) {
    static constexpr Color GOODS[] = {palette::RED,        palette::AMBER, palette::CYAN,
                                      palette::MAGENTA,    palette::GREEN, palette::PALE,
                                      Color::hex(0x3050C0)};
    for (int row = 0; row < 4; ++row) {
        const int y = 30 + row * 22;
        for (int gx = x + 2; gx < x + w - 6;) {
            const int gw = 4 + rng.below(5);
            // Heights run from 8 to 17. Boards are 22 apart and take 4 rows with their shadow, so
            // the tallest item still leaves one free row under the board above.
            const int gh = 8 + rng.below(10);
            const Color col = GOODS[rng.below(7)].scaled(rng.range(0.5, 0.9));
            c.fillRect(gx, y - gh, gw, gh, col);
            c.fillRect(gx, y - gh, gw, 1, col.mix(palette::WHITE, 0.3));
            // The width varies, so the loop steps by the item just drawn plus a one-pixel gap.
            gx += gw + 1;
        }
        c.fillRect(x, y, w, 3, SHELF);
        c.fillRect(x, y + 3, w, 1, palette::INK);
    }
}

// The shopkeeper behind the counter, drawn on a small grid and doubled.
void shopkeeper(Canvas& c) {
    // The transparent ground lets the shelves and the lamp light show around the figure once it is
    // copied over.
    Canvas k(60, 50, Canvas::Kind::Transparent);
    const Color skin = Color::hex(0xE0B090);
    const Color shirt = Color::hex(0x7A6A5A);
    const Color apron = Color::hex(0x2A5A3A);
    k.fillPolygon({{8, 50}, {14, 30}, {24, 26}, {36, 26}, {46, 30}, {52, 50}}, shirt);
    k.fillPolygon({{20, 50}, {22, 32}, {38, 32}, {40, 50}}, apron);
    k.fillRect(22, 27, 2, 6, apron);
    k.fillRect(36, 27, 2, 6, apron);
    k.fillRect(26, 21, 8, 6, skin.scaled(0.8));
    k.fillEllipse(30, 14, 8, 9, skin);
    k.fillRect(21, 11, 3, 8, palette::PALE);
    k.fillRect(36, 11, 3, 8, palette::PALE);
    // Per eye, the smaller ellipse covers the middle of the amber one, which leaves a ring as the
    // spectacle frame.
    for (const int x : {27, 33}) {
        k.fillEllipse(x, 15, 2.5, 2.5, palette::AMBER);
        k.fillEllipse(x, 15, 1.5, 1.5, skin.mix(palette::WHITE, 0.3));
        k.set(x, 15, palette::INK);
    }
    k.fillPolygon({{24, 20}, {30, 18}, {36, 20}, {34, 22}, {30, 21}, {26, 22}}, palette::WHITE);
    k.rimLight(1, 0, palette::GREEN, 0.4);
    k.rimLight(-1, 0, palette::MAGENTA, 0.4);
    k.outline(palette::INK);
    // Doubled, the 60 × 50 figure covers x 60 to 179 and y 22 to 121, centred on x = 120. The
    // counter top begins at y = 114 and hides its last four grid rows.
    c.drawScaled(k, 60, 22, 2);
}

}  // namespace

Canvas ShopArt::background() {
    Canvas c(240, 193, Canvas::Kind::Opaque);
    Rng rng(701);
    SceneKit::gradient(c, 0, 0, 240, 122, palette::INK, WALL);
    shelves(c, rng, 6, 74);
    shelves(c, rng, 160, 74);
    // The sign over the counter and the lamp that lights the shopkeeper.
    SceneKit::neonSign(c, rng, 96, 6, 48, 12, palette::RED);
    // The cord starts at y = 18, right where the sign ends (6 + 12).
    c.fillRect(119, 18, 1, 12, palette::GREY);
    // Laid before the shopkeeper, so the light falls on the wall behind and the figure is drawn
    // over it.
    c.lightPool(120, 58, 44, 46, palette::AMBER, 0.3);
    shopkeeper(c);
    c.fillPolygon({{112, 30}, {128, 30}, {124, 26}, {116, 26}}, palette::AMBER.scaled(0.7));
    // The counter: a wooden front with a strip of cyan light along its top.
    c.fillRect(0, 118, 240, 75, COUNTER);
    for (int x = 0; x < 240; x += 20) {
        c.fillRect(x, 124, 1, 69, COUNTER.scaled(0.6));
    }
    // The top overlaps the front by one row (118) and ends directly above the cyan line at 119.
    c.fillRect(0, 114, 240, 5, COUNTER.mix(palette::PALE, 0.25));
    c.fillRect(0, 119, 240, 1, palette::CYAN);
    c.lightPool(120, 124, 130, 8, palette::CYAN, 0.25);
    // A register and a jar of sweets on the counter.
    c.fillRect(176, 96, 34, 18, Color::hex(0x2A2A3A));
    c.fillRect(180, 98, 16, 6, palette::GREEN.scaled(0.6));
    c.fillRect(198, 90, 10, 8, Color::hex(0x3A3A4A));
    c.fillRect(30, 100, 14, 14, palette::PALE.scaled(0.4));
    // Two rows of four sweets. Three colours over four columns shift the second row: red, amber,
    // magenta, red, then amber, magenta, red, amber.
    for (int k = 0; k < 8; ++k) {
        c.fillRect(32 + (k % 4) * 3, 104 + (k / 4) * 4, 2, 2,
                   k % 3 == 0 ? palette::RED : (k % 3 == 1 ? palette::AMBER : palette::MAGENTA));
    }
    return c;
}

}  // namespace assetgen
