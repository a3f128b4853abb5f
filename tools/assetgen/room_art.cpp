/*
 * Draws a bedroom at night as three pictures: the city outside, an animated strip of the room with
 * a transparent window opening, and a small icon. strip paints the still furniture once into a
 * base canvas, copies that into each frame and adds what moves: the sleeper, the neon sign and a
 * sweep of headlights. The helpers paint straight onto the canvas they are given and later shapes
 * cover earlier ones, so the order of calls decides what lies in front.
 */
#include "tools/assetgen/room_art.hpp"

#include <cmath>

#include "tools/assetgen/heroine_art.hpp"
#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/rng.hpp"
#include "tools/assetgen/scene_kit.hpp"

namespace assetgen {

namespace {

// Size of one frame; the whole strip is W * FRAMES = 8880 pixels wide.
constexpr int W = 240;
constexpr int H = 192;
constexpr int FRAMES = 37;
// The window through which the background (city and rain) shows.
constexpr int WIN_X0 = 50;
constexpr int WIN_X1 = 190;
constexpr int WIN_Y0 = 33;
constexpr int WIN_Y1 = 113;

constexpr Color WALL = Color::hex(0x211C38);
constexpr Color WOOD = Color::hex(0x3E2C3C);
constexpr Color FRAME = Color::hex(0x3A3452);
constexpr Color CURTAIN = Color::hex(0x5A1028);
constexpr Color BLANKET = Color::hex(0x1F4A66);
constexpr Color SHEET = Color::hex(0x9A98B8);

void walls(Canvas& c) {
    c.fillRect(0, 0, W, 150, WALL);
    for (int x = 3; x < W; x += 8) {
        c.fillRect(x, 10, 1, 140, WALL.scaled(0.85));
    }
    c.fillRect(0, 0, W, 10, WALL.scaled(0.6));
    c.fillRect(0, 10, W, 1, WALL.scaled(0.45));
    // Floorboards in slight perspective: wider towards the viewer.
    c.fillRect(0, 150, W, H - 150, WOOD.scaled(0.8));
    // The gap grows by one pixel per board: lines fall at 150, 155, 161, 168, 176 and 185.
    for (int y = 150, step = 5; y < H; y += step, ++step) {
        c.fillRect(0, y, W, 1, WOOD.scaled(0.5));
    }
    // The skirting covers rows 148 to 150 and so hides the first board line.
    c.fillRect(0, 148, W, 3, WOOD.scaled(0.55));
    // Moonlight from the window lying on the floor.
    c.lightPool(118, 168, 70, 14, Color::hex(0x6A88C8), 0.25);
}

void window(Canvas& c) {
    c.fillRect(WIN_X0 - 5, WIN_Y0 - 5, WIN_X1 - WIN_X0 + 10, WIN_Y1 - WIN_Y0 + 10, FRAME);
    c.fillRect(WIN_X0 - 5, WIN_Y0 - 5, WIN_X1 - WIN_X0 + 10, 1, FRAME.mix(palette::PALE, 0.3));
    c.fillRect(WIN_X0 - 9, WIN_Y1 + 2, WIN_X1 - WIN_X0 + 18, 5, FRAME.mix(palette::PALE, 0.2));
    c.fillRect(WIN_X0 - 9, WIN_Y1 + 7, WIN_X1 - WIN_X0 + 18, 1, palette::INK);
    // Clear the glass: what lies behind shows through.
    cairo_t* cr = c.cr();
    // The clear operator erases to transparency whatever the source colour is. Save and restore
    // confine it to this rectangle; otherwise later cairo drawing on the canvas would erase too.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, WIN_X0, WIN_Y0, WIN_X1 - WIN_X0, WIN_Y1 - WIN_Y0);
    cairo_fill(cr);
    cairo_restore(cr);
    // Curtains gathered at both sides, with folds.
    for (const int x : {WIN_X0 - 22, WIN_X1 + 6}) {
        c.fillRect(x, WIN_Y0 - 10, 16, 100, CURTAIN);
        for (int k = 2; k < 16; k += 4) {
            c.fillRect(x + k, WIN_Y0 - 10, 1, 100, CURTAIN.scaled(0.6));
        }
        c.fillRect(x, WIN_Y0 + 90, 16, 2, CURTAIN.scaled(0.5));
    }
    c.fillRect(WIN_X0 - 26, WIN_Y0 - 12, WIN_X1 - WIN_X0 + 52, 2, palette::GREY.scaled(0.6));
}

// Desk, pens and poster stay left of x = 114, clear of the bed, which starts at 118.
void desk(Canvas& c) {
    c.fillRect(8, 126, 106, 4, WOOD.mix(palette::PALE, 0.15));
    c.fillRect(8, 130, 106, 2, WOOD.scaled(0.6));
    c.fillRect(11, 132, 4, 46, WOOD.scaled(0.7));
    c.fillRect(106, 132, 4, 46, WOOD.scaled(0.7));
    c.fillRect(78, 132, 28, 26, WOOD.scaled(0.85));
    c.fillRect(80, 140, 24, 1, WOOD.scaled(0.5));
    c.fillRect(90, 135, 4, 2, palette::GREY);
    // A cup of pens at the wall end of the desk.
    c.fillRect(11, 117, 8, 9, Color::hex(0x6A2040));
    c.fillRect(12, 112, 1, 5, palette::CYAN);
    c.fillRect(15, 110, 1, 7, palette::AMBER);
    c.fillRect(17, 113, 1, 4, palette::PALE);
    // A poster on the wall beside the window.
    c.fillRect(4, 40, 20, 30, palette::INK);
    c.fillRect(5, 41, 18, 28, Color::hex(0x3A0C30));
    c.fillEllipse(14, 52, 5, 5, palette::MAGENTA);
    c.fillRect(8, 60, 12, 2, palette::CYAN);
}

void bed(Canvas& c) {
    c.fillRect(118, 108, 6, 52, WOOD.scaled(0.7));
    c.fillRect(118, 106, 6, 2, WOOD.mix(palette::PALE, 0.2));
    c.fillRect(118, 138, W - 118, 16, SHEET.scaled(0.75));
    c.fillRect(118, 154, W - 118, 8, WOOD.scaled(0.7));
    c.fillRect(124, 162, 4, 10, WOOD.scaled(0.55));
    c.fillRect(232, 162, 4, 10, WOOD.scaled(0.55));
    // Pillow.
    c.fillEllipse(136, 136, 12, 5, SHEET);
}

// The heroine asleep on her side under the blanket; `breath` lifts the blanket over her chest.
void sleeper(Canvas& c, double breath) {
    // Hair, skin and accent colours come from the heroine's own look, so a change there carries
    // over to the sleeper.
    const Look look = HeroineArt::look();
    // Hair spread on the pillow, face turned towards the room.
    c.fillEllipse(134, 131, 8, 6, look.hair);
    c.fillEllipse(140, 133, 5, 5, look.skin);
    c.fillRect(136, 128, 9, 3, look.hair);
    c.fillRect(141, 133, 2, 1, palette::INK);
    c.fillRect(138, 137, 4, 1, look.accent);
    // Whole pixels only, so the blanket's edge moves in clean steps: a breath between 0 and 2
    // gives a lift of 0, 1 or 2.
    const double lift = std::round(breath);
    // Only the two points over the chest rise; the others stay fixed, so the blanket remains
    // tucked in at its ends.
    c.fillPolygon({{142, 140},
                   {150, 133 - lift},
                   {176, 132 - lift},
                   {200, 136},
                   {226, 136},
                   {232, 140},
                   {232, 154},
                   {142, 154}},
                  BLANKET);
    for (int x = 150; x < 232; x += 10) {
        c.fillRect(x, 141, 5, 1, BLANKET.mix(palette::CYAN, 0.3));
        c.fillRect(x + 5, 147, 5, 1, BLANKET.mix(palette::MAGENTA, 0.3));
    }
    c.fillRect(142, 139, 90, 1, BLANKET.scaled(0.7));
}

// A little neon moon on the wall that flickers now and then.
void sign(Canvas& c, bool lit) {
    const Color neon = lit ? palette::MAGENTA : palette::MAGENTA.scaled(0.3);
    if (lit) {
        c.lightPool(220, 98, 18, 14, palette::MAGENTA, 0.35);
    }
    c.fillEllipse(220, 98, 8, 8, neon);
    // A disc in the wall colour, shifted right and up, bites the crescent out of the full one. It
    // has to match WALL, or it would show as a patch.
    c.fillEllipse(223, 96, 7, 7, WALL);
    c.fillRect(212, 108, 16, 1, neon);
}

}  // namespace

StripLayout RoomArt::layout() {
    // The tag counts frames from 1 and spans the whole strip. W, H and FRAMES are the same
    // constants strip draws with, which keeps layout and pixels in step.
    return {W, H, FRAMES, {{"idle", 1, FRAMES}}};
}

Canvas RoomArt::background() {
    Canvas c(W, 193, Canvas::Kind::Opaque);
    // The fixed seed gives the same skyline on every run. Each building and sign below shares this
    // generator, so adding or moving a call changes those after it.
    Rng rng(601);
    SceneKit::gradient(c, 0, 0, W, 110, Color::hex(0x0A0A22), Color::hex(0x3A1A5A));
    // Continues in the gradient's end colour, so no edge shows at row 110.
    c.fillRect(0, 110, W, 83, Color::hex(0x3A1A5A));
    c.fillEllipse(160, 48, 7, 7, Color::hex(0xE8E0FF));
    c.lightPool(160, 48, 22, 22, Color::hex(0x8080C0), 0.3);
    // The far row stands shoulder to shoulder with tops at 64 to 93.
    for (int x = 0; x < W; x += 16) {
        const int top = 64 + rng.below(30);
        SceneKit::building(c, rng, x, top, 16, 193 - top, Color::hex(0x1A1634), 0.35);
    }
    // The nearer, darker row is painted over the far one. Its tops lie lower, at 84 to 107, so the
    // far roofs still show above, and the 2-pixel gaps let them through.
    for (int x = -10; x < W; x += 26) {
        const int top = 84 + rng.below(24);
        SceneKit::building(c, rng, x, top, 24, 193 - top, Color::hex(0x120E26), 0.3);
    }
    SceneKit::neonSign(c, rng, 70, 76, 8, 28, palette::CYAN);
    SceneKit::neonSign(c, rng, 150, 88, 30, 8, palette::RED);
    c.fillRect(120, 40, 4, 60, Color::hex(0x120E26));
    c.fillRect(121, 34, 2, 6, Color::hex(0x120E26));
    // The mast's red lamp sits on row 33, which is also WIN_Y0, the top row of the window opening.
    c.set(121, 33, palette::RED);
    c.set(122, 33, palette::RED);
    return c;
}

Canvas RoomArt::strip() {
    Canvas base(W, H, Canvas::Kind::Transparent);
    walls(base);
    desk(base);
    bed(base);
    // The window comes last, because clearing the glass also has to remove what the earlier layers
    // painted there.
    window(base);

    Canvas out(W * FRAMES, H, Canvas::Kind::Transparent);
    for (int i = 0; i < FRAMES; ++i) {
        Canvas frame(W, H, Canvas::Kind::Transparent);
        frame.draw(base, 0, 0);
        // Everything moves in whole cycles over the 37 frames, so the loop has no seam.
        const double phase = static_cast<double>(i) / FRAMES;
        // Three breaths per loop, each a little over 12 frames. Frame 3 is near the top of the
        // first one, with a value close to 2.
        sleeper(frame, 1.0 + std::sin(2 * M_PI * 3 * phase));
        // Unevenly spaced dark frames, one pair back to back, make the flicker look accidental.
        const bool flicker = i == 9 || i == 11 || i == 23 || i == 24 || i == 31;
        sign(frame, !flicker);
        // Headlights from the street sweep across the walls once per loop.
        const double sweep = -60 + 380 * phase;
        for (int y = 0; y < H; ++y) {
            // Each row starts 0.35 pixels further right, which slants the beam by about 67 pixels
            // from top to bottom. x is not clipped here, so glow is also called with positions
            // outside the frame.
            const double x0 = sweep + y * 0.35;
            for (int x = static_cast<int>(x0); x < x0 + 26; ++x) {
                frame.glow(x, y, Color::hex(0xFFE8C0), 0.07);
            }
        }
        out.draw(frame, i * W, 0);
    }
    return out;
}

Canvas RoomArt::icon() {
    // The room from above at an angle: floor, two walls, a window, the bed and the desk.
    Canvas c(100, 103, Canvas::Kind::Transparent);
    // Projects room coordinates to the picture: x runs down to the right, y down to the left, z
    // straight up. The floor's near corner (48, 48, 0) lands at (50, 101.2), just inside the 103
    // rows.
    auto iso = [](double x, double y, double z) {
        return Point{50 + (x - y) * 0.9, 58 + (x + y) * 0.45 - z};
    };
    // The corners must go around the shape in order; swapping two would make the outline cross
    // itself.
    auto quad = [&](Point a, Point b, Point d, Point e, Color col) {
        c.fillPolygon({a, b, d, e}, col);
    };
    // Painted from back to front, floor and walls before the furniture, as nothing else sorts by
    // depth.
    quad(iso(0, 0, 0), iso(48, 0, 0), iso(48, 48, 0), iso(0, 48, 0), WOOD.scaled(0.9));
    quad(iso(0, 0, 0), iso(0, 48, 0), iso(0, 48, 44), iso(0, 0, 44), WALL.scaled(0.8));
    quad(iso(0, 0, 0), iso(48, 0, 0), iso(48, 0, 44), iso(0, 0, 44), WALL);
    quad(iso(12, 0, 16), iso(36, 0, 16), iso(36, 0, 36), iso(12, 0, 36), Color::hex(0x2A1A5A));
    c.fillPolygon({iso(20, 0, 24), iso(24, 0, 24), iso(24, 0, 30), iso(20, 0, 30)}, palette::CYAN);
    c.fillPolygon({iso(28, 0, 20), iso(32, 0, 20), iso(32, 0, 26), iso(28, 0, 26)},
                  palette::MAGENTA);
    // Bed against the right-hand wall.
    quad(iso(26, 20, 8), iso(46, 20, 8), iso(46, 46, 8), iso(26, 46, 8), BLANKET);
    // The two visible sides get different shades of the blanket colour, so the flat shapes read as
    // a box.
    quad(iso(26, 46, 0), iso(46, 46, 0), iso(46, 46, 8), iso(26, 46, 8), BLANKET.scaled(0.6));
    quad(iso(46, 20, 0), iso(46, 46, 0), iso(46, 46, 8), iso(46, 20, 8), BLANKET.scaled(0.75));
    quad(iso(40, 22, 8), iso(46, 22, 8), iso(46, 30, 8), iso(40, 30, 8), SHEET);
    // Desk against the left-hand wall, with a glowing screen.
    quad(iso(2, 8, 14), iso(14, 8, 14), iso(14, 28, 14), iso(2, 28, 14),
         WOOD.mix(palette::PALE, 0.2));
    quad(iso(14, 8, 0), iso(14, 28, 0), iso(14, 28, 14), iso(14, 8, 14), WOOD.scaled(0.6));
    // The screen stands on the desk: its lower edge is at z = 14, the height of the desktop.
    quad(iso(4, 12, 14), iso(4, 22, 14), iso(4, 22, 24), iso(4, 12, 24), Color::hex(0x2AF0FF));
    // Comes after all the shapes, so the ink line follows the finished silhouette.
    c.outline(palette::INK);
    return c;
}

}  // namespace assetgen
