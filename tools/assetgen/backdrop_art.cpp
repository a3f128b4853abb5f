/*
 * Paints four full-screen street pictures in code, each from back to front: sky, buildings, signs,
 * ground or roof, figures and then rain over everything. Later shapes cover earlier ones, so the
 * order of calls is part of the picture. Each picture seeds its own Rng with a fixed number and
 * passes it through its helpers, so adding, removing or moving one random draw changes the choices
 * that follow it in that picture but leaves the other pictures alone.
 */
#include "tools/assetgen/backdrop_art.hpp"

#include "tools/assetgen/figure_painter.hpp"
#include "tools/assetgen/heroine_art.hpp"
#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/pose.hpp"
#include "tools/assetgen/rng.hpp"
#include "tools/assetgen/scene_kit.hpp"

namespace assetgen {

namespace {

// Joint positions for the side view, given before bigHeroine mirrors the frame: the head at x 106
// lies right of the centre at 96 and ends up left of it, at 85. Head to foot spans y 46 to 86,
// which doubles to 80 pixels on the backdrop.
Pose crouch() {
    Pose p;
    p[Pose::HEAD] = {106, 46};
    p[Pose::NECK] = {102, 53};
    p[Pose::HIP] = {95, 71};
    p[Pose::ELBOW_BACK] = {104, 62};
    p[Pose::HAND_BACK] = {107, 67};
    p[Pose::ELBOW_FRONT] = {108, 60};
    p[Pose::HAND_FRONT] = {113, 64};
    p[Pose::KNEE_BACK] = {91, 84};
    p[Pose::FOOT_BACK] = {79, 86};
    p[Pose::KNEE_FRONT] = {107, 68};
    p[Pose::FOOT_FRONT] = {109, 86};
    p[Pose::WEAPON_TIP] = {5, 22};
    return p;
}

// The heroine drawn at twice her strip size, her frame centre at (cx, top + 96).
void bigHeroine(Canvas& c, int cx, int top, bool fromBehind) {
    // A transparent canvas of its own lets the figure be finished and mirrored without touching
    // the backdrop, which stays visible around her.
    Canvas figure(192, 96, Canvas::Kind::Transparent);
    if (fromBehind) {
        FigurePainter::front(figure, {96, 86, 0, 0, 0, 0, 0.5, true}, HeroineArt::look());
        FigurePainter::finish(figure, palette::RED, palette::MAGENTA);
    } else {
        FigurePainter::side(figure, crouch(), HeroineArt::look());
        FigurePainter::finish(figure, palette::CYAN, palette::MAGENTA);
        // Mirroring comes after finish, so whatever finish has put on the figure flips with her.
        figure = figure.mirrored();
    }
    // Half the 192-pixel frame doubles to 192, hence the offset. With cx 136 the frame starts at x
    // -56, and the parts outside the backdrop are clipped.
    c.drawScaled(figure, cx - 192, top, 2);
}

// The fill hides whatever was painted from the horizon down, so callers draw walls and buildings
// first and put things that stand on the ground afterwards. The horizon must lie inside the
// picture, as the height is what remains below it.
void ground(Canvas& c, Rng& rng, int horizon, double wetness) {
    c.fillRect(0, horizon, BackdropArt::WIDTH, BackdropArt::HEIGHT - horizon, palette::ASPHALT);
    SceneKit::grain(c, rng, 0, horizon, BackdropArt::WIDTH, BackdropArt::HEIGHT - horizon, 3);
    SceneKit::reflect(c, rng, horizon, wetness);
}

// The machine is 28 by 62 pixels with (x, y) as its top left corner; at y 64 its foot meets a
// horizon at 126.
void vendingMachine(Canvas& c, Rng& rng, int x, int y, Color body) {
    c.lightPool(x + 14, y + 66, 30, 10, palette::CYAN.mix(palette::WHITE, 0.5), 0.4);
    // The light goes down before the case, so it only shows around it: with a radius of 26 about x
    // + 14 it can reach 12 pixels past each side.
    c.lightPool(x + 14, y + 25, 26, 40, palette::CYAN.mix(palette::WHITE, 0.6), 0.25);
    c.fillRect(x, y, 28, 62, body);
    c.fillRect(x + 27, y, 1, 62, body.scaled(0.6));
    c.fillRect(x + 3, y + 5, 22, 30, Color::hex(0xE8F8FF));
    static constexpr Color CANS[] = {palette::RED,   palette::AMBER,   palette::CYAN,
                                     palette::GREEN, palette::MAGENTA, Color::hex(0x3050C0)};
    // Cans are 3 wide on a 4-pixel pitch and rows are 7 apart, with each shelf directly under its
    // cans: row 0 fills y + 7 to y + 11 and its shelf is at y + 12. The bound given to rng.below
    // must match the length of CANS.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            c.fillRect(x + 4 + col * 4, y + 7 + row * 7, 3, 5, CANS[rng.below(6)]);
        }
        c.fillRect(x + 4, y + 12 + row * 7, 20, 1, palette::GREY);
    }
    c.fillRect(x + 19, y + 39, 5, 8, palette::INK);
    c.fillRect(x + 20, y + 41, 3, 1, palette::GREEN);
    c.fillRect(x + 4, y + 50, 16, 7, palette::INK);
}

// Courses are 4 pixels high with a dark line along the top, and upright joints stand 8 apart,
// moved by 4 in odd courses. Joints are not cut to h: in the alley the last course starts at 124
// and its joints run to 127, past the wall's end at 126, so the ground has to be painted after the
// wall.
void bricks(Canvas& c, int x, int y, int w, int h, Color brick) {
    c.fillRect(x, y, w, h, brick);
    for (int row = 0; y + row * 4 < y + h; ++row) {
        const int by = y + row * 4;
        c.fillRect(x, by, w, 1, brick.scaled(0.7));
        for (int bx = x + (row % 2) * 4; bx < x + w; bx += 8) {
            c.fillRect(bx, by, 1, 4, brick.scaled(0.7));
        }
    }
}

}  // namespace

// The far blocks go first, because the side blocks overlap the ends of their row, and the ground
// then cuts all of them off at 122.
Canvas BackdropArt::cover() {
    Canvas c(WIDTH, HEIGHT, Canvas::Kind::Opaque);
    Rng rng(401);
    SceneKit::gradient(c, 0, 0, WIDTH, 120, palette::INK, palette::VIOLET);
    // Far blocks down the middle of the street, tall blocks close on both sides.
    for (int x = 60; x < 180; x += 18) {
        // Tops vary from 52 to 81 while the height stays 80, so even the highest block reaches 132
        // and its foot is hidden once the ground is painted.
        SceneKit::building(c, rng, x, 52 + rng.below(30), 18, 80, Color::hex(0x1A1430), 0.25);
    }
    SceneKit::building(c, rng, 0, 0, 40, 122, Color::hex(0x201830), 0.35);
    SceneKit::building(c, rng, 40, 22, 28, 100, Color::hex(0x181228), 0.3);
    SceneKit::building(c, rng, 200, 0, 40, 122, Color::hex(0x201830), 0.35);
    SceneKit::building(c, rng, 172, 30, 28, 92, Color::hex(0x181228), 0.3);
    SceneKit::neonSign(c, rng, 62, 24, 9, 44, palette::MAGENTA);
    SceneKit::neonSign(c, rng, 30, 58, 8, 32, palette::CYAN);
    SceneKit::neonSign(c, rng, 170, 14, 10, 50, palette::RED);
    SceneKit::neonSign(c, rng, 204, 70, 8, 34, palette::AMBER);
    SceneKit::neonSign(c, rng, 98, 70, 44, 9, palette::CYAN);
    ground(c, rng, 122, 0.65);
    // The dashes of the centre line grow towards the viewer by integer division: 5 pixels long at
    // y 124, 10 at y 184.
    for (int y = 124; y < HEIGHT; y += 12) {
        c.fillRect(119, y, 2, 5 + (y - 122) / 12, palette::AMBER.scaled(0.6));
    }
    c.lightPool(120, 178, 60, 12, palette::MAGENTA, 0.3);
    // She is drawn after the ground and the light pool so that neither covers her, with only the
    // rain in front.
    bigHeroine(c, 136, 12, false);
    SceneKit::rain(c, rng, 160, 0.35);
    return c;
}

Canvas BackdropArt::rooftop() {
    Canvas c(WIDTH, HEIGHT, Canvas::Kind::Opaque);
    Rng rng(402);
    SceneKit::gradient(c, 0, 0, WIDTH, 70, Color::hex(0x12061A), Color::hex(0x5A0A2A));
    // The second gradient starts in the colour the first one ends in, so no seam shows at y 70.
    SceneKit::gradient(c, 0, 70, WIDTH, 60, Color::hex(0x5A0A2A), Color::hex(0xC0102A));
    c.lightPool(58, 36, 30, 30, Color::hex(0xFF6070), 0.35);
    c.fillEllipse(58, 36, 12, 12, Color::hex(0xFFB0A8));
    c.fillEllipse(62, 33, 3, 2, Color::hex(0xF09088));
    // The skyline in two depths, both lit from behind by the red glow.
    for (int x = 0; x < WIDTH; x += 14) {
        // Only the top is random; the height of 140 - top puts every foot at 140, behind the
        // nearer row.
        const int top = 78 + rng.below(36);
        SceneKit::building(c, rng, x, top, 14, 140 - top, Color::hex(0x3A0A20), 0.15);
    }
    c.fillRect(168, 26, 8, 60, Color::hex(0x2A0616));
    c.fillRect(171, 10, 2, 16, Color::hex(0x2A0616));
    c.fillRect(170, 9, 4, 2, palette::RED);
    c.lightPool(172, 10, 8, 8, palette::RED, 0.6);
    // The row starts at -6 so its walls do not line up with the row behind. Tops lie between 104
    // and 129, just above the end of the sky at 130, and the feet at 160 vanish behind the roof.
    for (int x = -6; x < WIDTH; x += 22) {
        const int top = 104 + rng.below(26);
        SceneKit::building(c, rng, x, top, 22, 160 - top, Color::hex(0x1C0410), 0.2);
    }
    // The roof: a parapet with a rail, lit red along its top.
    c.fillRect(0, 150, WIDTH, HEIGHT - 150, Color::hex(0x160E1A));
    SceneKit::grain(c, rng, 0, 150, WIDTH, HEIGHT - 150, 3);
    c.fillRect(0, 150, WIDTH, 2, Color::hex(0x8A1A2A));
    // The rail runs 16 pixels above the roof's edge at 150, and the posts below are 16 tall to
    // meet it.
    c.fillRect(0, 134, WIDTH, 2, Color::hex(0x2A1420));
    for (int x = 4; x < WIDTH; x += 24) {
        c.fillRect(x, 134, 2, 16, Color::hex(0x2A1420));
    }
    c.fillRect(12, 116, 30, 34, Color::hex(0x201420));
    c.fillRect(12, 116, 30, 2, Color::hex(0x8A1A2A));
    bigHeroine(c, 150, 28, true);
    SceneKit::rain(c, rng, 140, 0.3);
    return c;
}

Canvas BackdropArt::alley() {
    Canvas c(WIDTH, HEIGHT, Canvas::Kind::Opaque);
    Rng rng(403);
    SceneKit::gradient(c, 0, 0, WIDTH, 16, palette::INK, palette::DUSK);
    // The wall covers 16 to 126, from the end of the sky gradient to the horizon handed to ground.
    bricks(c, 0, 16, WIDTH, 110, Color::hex(0x2A1E3C));
    // Pipes, a door with its lamp, a unit humming on the wall.
    c.fillRect(96, 16, 3, 110, Color::hex(0x1A1426));
    c.fillRect(140, 16, 2, 110, Color::hex(0x1A1426));
    c.fillRect(150, 70, 24, 56, Color::hex(0x1A1224));
    c.fillRect(152, 72, 20, 54, Color::hex(0x261C34));
    // The glow is laid on the wall and door first, then the lamp is painted over it in its full
    // colour.
    c.lightPool(162, 64, 18, 12, palette::AMBER, 0.6);
    c.fillRect(159, 62, 6, 3, palette::YELLOW);
    c.fillRect(104, 40, 26, 16, palette::GREY.scaled(0.6));
    for (int x = 106; x < 128; x += 3) {
        c.fillRect(x, 42, 1, 12, palette::INK);
    }
    SceneKit::neonSign(c, rng, 112, 4, 10, 30, palette::RED);
    vendingMachine(c, rng, 14, 64, Color::hex(0xB01020));
    vendingMachine(c, rng, 46, 64, Color::hex(0xC8CCDA));
    vendingMachine(c, rng, 196, 64, Color::hex(0x2040A0));
    ground(c, rng, 126, 0.6);
    // Rubbish bags by the door.
    c.fillEllipse(184, 128, 8, 6, Color::hex(0x0E0C16));
    // The bags come after the ground because they straddle the horizon: this one spans y 125 to
    // 135 and would lose its lower part to the fill.
    c.fillEllipse(178, 130, 6, 5, Color::hex(0x161222));
    SceneKit::rain(c, rng, 150, 0.3);
    return c;
}

Canvas BackdropArt::arcade() {
    Canvas c(WIDTH, HEIGHT, Canvas::Kind::Opaque);
    Rng rng(404);
    SceneKit::gradient(c, 0, 0, WIDTH, 40, palette::INK, palette::DUSK);
    SceneKit::building(c, rng, 0, 4, WIDTH, 36, Color::hex(0x1E1632), 0.18);
    static constexpr Color NEON[] = {palette::MAGENTA, palette::CYAN, palette::AMBER, palette::RED};
    static constexpr Color GOODS[] = {palette::PINK, palette::CYAN, palette::YELLOW, palette::GREEN,
                                      palette::PALE};
    // Four shops of 60 pixels fill the width of 240, and NEON holds one colour for each; changing
    // the count means changing all three.
    for (int shop = 0; shop < 4; ++shop) {
        const int x = shop * 60;
        const Color neon = NEON[shop];
        c.fillRect(x, 40, 60, 86, Color::hex(0x140E22));
        // A shop window glowing from inside, goods on its shelves, a striped awning and the
        // shop's sign above it.
        c.fillRect(x + 6, 66, 48, 50, Color::hex(0x2A2040).mix(neon, 0.25));
        c.lightPool(x + 30, 84, 26, 26, neon.mix(palette::WHITE, 0.5), 0.45);
        // Goods are 6 high and start 6 above their shelf, so they stand on it: row 0 fills 74 to
        // 79 and its shelf is at 80.
        for (int row = 0; row < 3; ++row) {
            c.fillRect(x + 6, 80 + row * 14, 48, 1, palette::INK);
            for (int gx = x + 8; gx < x + 50; gx += 5) {
                c.fillRect(gx, 74 + row * 14, 3, 6,
                           GOODS[rng.below(5)].scaled(rng.range(0.5, 0.9)));
            }
        }
        // The window's centre bar goes over the goods, hiding part of the item that starts at x +
        // 28.
        c.fillRect(x + 29, 66, 2, 50, palette::INK);
        c.lightPool(x + 30, 130, 34, 10, neon, 0.35);
        // Slanted stripes, 3 wide on a pitch of 6, alternate between neon at s 0, 12, 24 and pale
        // at 6, 18, 30. The casts are there because a braced list does not accept a non-constant
        // int for a double.
        for (int s = 0; s < 60; s += 6) {
            c.fillPolygon({{double(x + s), 56},
                           {double(x + s + 3), 56},
                           {double(x + s + 4), 64},
                           {double(x + s + 1), 64}},
                          s % 12 == 0 ? neon.scaled(0.8) : palette::PALE.scaled(0.7));
        }
        SceneKit::neonSign(c, rng, x + 8, 42, 44, 11, neon);
        c.fillRect(x + 58, 40, 2, 86, palette::INK);
    }
    // Tall signs hung between the shops, and paper lanterns strung across the top.
    SceneKit::neonSign(c, rng, 55, 2, 10, 36, palette::CYAN);
    SceneKit::neonSign(c, rng, 175, 4, 10, 34, palette::MAGENTA);
    // The cord sinks from y 30 to 34, and the lanterns, centred at 37 with a radius of 5, have
    // their tops at 32 to meet it.
    c.line(0, 30, 239, 34, palette::INK);
    for (int x = 14; x < WIDTH; x += 30) {
        c.lightPool(x, 37, 9, 9, palette::RED, 0.5);
        c.fillEllipse(x, 37, 4, 5, palette::RED);
        c.fillRect(x - 3, 36, 6, 1, Color::hex(0xA00010));
    }
    ground(c, rng, 126, 0.5);
    SceneKit::rain(c, rng, 150, 0.3);
    return c;
}

}  // namespace assetgen
