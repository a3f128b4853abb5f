/*
 * Paints small prop pictures from flat shapes at fixed pixel coordinates. Each method starts from
 * a transparent canvas, lays shapes down from back to front, and calls outline as its last drawing
 * step. Later shapes cover earlier ones, so the order of calls is part of the picture. The methods
 * share no state and can run in any order.
 */
#include "tools/assetgen/item_art.hpp"

#include <cmath>

#include "tools/assetgen/palette.hpp"

namespace assetgen {

namespace {

Canvas blank(int w, int h) {
    return Canvas(w, h, Canvas::Kind::Transparent);
}

// Traces four quarter circles clockwise from the top right; cairo joins the end of one arc to the
// start of the next, which yields the straight sides. Needs r to be no more than half the shorter
// side, or the corners overlap.
void roundRect(Canvas& c, double x, double y, double w, double h, double r, Color col) {
    cairo_t* cr = c.cr();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, col.r / 255.0, col.g / 255.0, col.b / 255.0);
    cairo_fill(cr);
}

}  // namespace

Canvas ItemArt::powerCell() {
    // A chunky battery: dark casing, a cyan band, three green charge bars and its terminal.
    Canvas c = blank(30, 16);
    roundRect(c, 1, 1, 25, 14, 3, Color::hex(0x2A2A3E));
    c.fillRect(26, 5, 3, 6, palette::GREY);
    c.fillRect(3, 3, 21, 1, palette::GREY.scaled(0.8));
    c.fillRect(3, 12, 21, 1, palette::CYAN.scaled(0.6));
    // Bars start at x = 5, 11 and 17, each 4 wide with a gap of 2, and end at 21, inside the
    // bands' 3 to 24.
    for (int k = 0; k < 3; ++k) {
        c.fillRect(5 + k * 6, 5, 4, 6, palette::GREEN);
        c.fillRect(5 + k * 6, 5, 4, 1, palette::GREEN.mix(palette::WHITE, 0.5));
    }
    c.outline(palette::INK);
    return c;
}

Canvas ItemArt::radio() {
    // A portable radio: handle, aerial, speaker grille, dial with its red needle.
    Canvas c = blank(50, 48);
    c.line(38, 12, 46, 1, palette::PALE);
    c.fillRect(12, 6, 24, 3, palette::INK.mix(palette::GREY, 0.4));
    c.fillRect(12, 6, 3, 8, palette::INK.mix(palette::GREY, 0.4));
    c.fillRect(33, 6, 3, 8, palette::INK.mix(palette::GREY, 0.4));
    roundRect(c, 2, 12, 46, 33, 4, Color::hex(0xA0602A));
    c.fillRect(4, 14, 42, 2, Color::hex(0xC88A4A));
    c.fillEllipse(16, 29, 10, 10, Color::hex(0x3A2418));
    for (int y = 21; y <= 37; y += 3) {
        for (int x = 8; x <= 24; x += 3) {
            const int dx = x - 16;
            const int dy = y - 29;
            // Keeps holes within about 8.4 pixels of the speaker's centre, clear of its rim at 10:
            // (8, 27) gives 64 + 4 = 68 and is drawn, (8, 24) gives 64 + 25 = 89 and is not.
            if (dx * dx + dy * dy < 70) {
                c.fillRect(x, y, 1, 1, Color::hex(0x8A6A4A));
            }
        }
    }
    c.fillRect(30, 20, 15, 10, Color::hex(0xF0D8A0));
    for (int x = 31; x < 45; x += 2) {
        c.fillRect(x, 27, 1, 2, Color::hex(0x6A4A2A));
    }
    c.fillRect(37, 21, 1, 8, palette::RED);
    c.fillEllipse(34, 37, 3, 3, Color::hex(0x3A2418));
    c.fillEllipse(42, 37, 3, 3, Color::hex(0x3A2418));
    c.fillRect(6, 44, 6, 2, palette::INK);
    c.fillRect(38, 44, 6, 2, palette::INK);
    c.outline(palette::INK);
    return c;
}

Canvas ItemArt::pc() {
    // A boxy monitor with falling blocks on its screen, and a keyboard.
    Canvas c = blank(65, 64);
    roundRect(c, 5, 1, 55, 44, 3, Color::hex(0xC8C4B8));
    c.fillRect(6, 40, 53, 4, Color::hex(0xA8A498));
    c.fillRect(10, 5, 45, 32, Color::hex(0x0C1030));
    static constexpr Color BLOCKS[] = {palette::CYAN, palette::MAGENTA, palette::AMBER,
                                       palette::GREEN, palette::RED};
    const int stack[9] = {2, 3, 1, 3, 2, 4, 2, 1, 3};
    // Blocks sit on a 4-pixel grid, 3 wide with a gap of 1, growing upwards from y = 33. The
    // colour index steps by one per column and per level, so adjoining blocks differ: column 5,
    // level 3 lands at (33, 21) with index 8 % 5 = 3, green.
    for (int col = 0; col < 9; ++col) {
        for (int h = 0; h < stack[col]; ++h) {
            c.fillRect(13 + col * 4, 33 - h * 4, 3, 3, BLOCKS[(col + h) % 5]);
        }
    }
    // The loose piece lines up with columns 4 and 5; its lowest block ends at y = 18, above column
    // 5's stack, which starts at 21.
    c.fillRect(29, 11, 3, 3, palette::MAGENTA);
    c.fillRect(33, 11, 3, 3, palette::MAGENTA);
    c.fillRect(33, 15, 3, 3, palette::MAGENTA);
    c.fillRect(52, 41, 3, 1, palette::GREEN);
    c.fillRect(26, 45, 13, 4, Color::hex(0xA8A498));
    c.fillRect(18, 48, 29, 2, Color::hex(0x908C80));
    roundRect(c, 3, 52, 59, 10, 2, Color::hex(0xB8B4A8));
    for (int row = 0; row < 3; ++row) {
        // Each row starts one pixel further right than the one above and still fits 13 keys: the
        // last row's run from x = 8 to 56.
        for (int x = 6 + row; x < 58; x += 4) {
            c.fillRect(x, 54 + row * 3, 3, 2, Color::hex(0xE0DCD0));
        }
    }
    c.outline(palette::INK);
    return c;
}

Canvas ItemArt::doll() {
    // A plush doll sitting up: big head with twin tails, a dress, stubby arms and legs.
    Canvas c = blank(50, 59);
    const Color hair = Color::hex(0x6A3A8A);
    const Color dress = Color::hex(0xE05A8A);
    const Color skin = Color::hex(0xF8DCC8);
    // The body mirrors about x = 25, so a part centred at x has its partner at 50 - x; move both
    // together. The tails come first so that the head covers their inner edges.
    c.fillEllipse(9, 22, 5, 9, hair);
    c.fillEllipse(41, 22, 5, 9, hair);
    c.fillPolygon({{13, 52}, {18, 32}, {32, 32}, {37, 52}}, dress);
    c.fillRect(13, 50, 24, 2, dress.mix(palette::WHITE, 0.5));
    c.fillEllipse(15, 55, 5, 3, skin);
    c.fillEllipse(35, 55, 5, 3, skin);
    c.fillEllipse(12, 39, 3, 6, skin);
    c.fillEllipse(38, 39, 3, 6, skin);
    c.fillEllipse(25, 19, 14, 14, skin);
    c.fillPolygon({{11, 18}, {14, 8}, {25, 4}, {36, 8}, {39, 18}, {33, 12}, {25, 15}, {17, 12}},
                  hair);
    c.fillRect(19, 20, 3, 4, palette::INK);
    c.fillRect(29, 20, 3, 4, palette::INK);
    c.set(19, 20, palette::WHITE);
    c.set(29, 20, palette::WHITE);
    c.fillRect(16, 25, 3, 1, palette::PINK);
    c.fillRect(32, 25, 3, 1, palette::PINK);
    c.fillRect(24, 27, 3, 1, Color::hex(0xA04050));
    c.fillRect(22, 5, 7, 3, palette::RED);
    c.outline(palette::INK);
    return c;
}

Canvas ItemArt::figure() {
    // A little statuette of the heroine with her sword raised, on a round stand.
    Canvas c = blank(30, 54);
    const Color hair = Color::hex(0x1C1230);
    const Color coat = Color::hex(0x2E2A4A);
    c.fillEllipse(15, 49, 12, 4, Color::hex(0x202030));
    c.fillRect(3, 47, 24, 2, Color::hex(0x303044));
    c.fillRect(5, 47, 20, 1, palette::CYAN.scaled(0.6));
    c.fillRect(11, 34, 3, 12, Color::hex(0x241C30));
    c.fillRect(16, 34, 3, 12, Color::hex(0x241C30));
    c.fillPolygon({{9, 34}, {11, 29}, {19, 29}, {21, 34}}, Color::hex(0x18121F));
    c.fillRect(11, 19, 8, 11, coat);
    c.fillRect(11, 18, 8, 2, palette::RED);
    c.fillEllipse(15, 14, 4, 4, palette::SKIN);
    c.fillEllipse(15, 12, 4.5, 3, hair);
    c.fillRect(10, 12, 2, 10, hair);
    c.fillRect(19, 19, 2, 6, coat);
    c.line(21, 18, 25, 3, palette::WHITE);
    c.line(22, 18, 26, 4, Color::hex(0x8894B0));
    // Laid over the foot of both blade lines, which start at y = 18.
    c.fillRect(19, 18, 4, 1, palette::AMBER);
    c.outline(palette::INK);
    return c;
}

Canvas ItemArt::skateboard() {
    // Side view: a deck with kicked-up ends, its painted underside, trucks and wheels.
    Canvas c = blank(70, 22);
    c.fillPolygon({{2, 4}, {8, 9}, {62, 9}, {68, 4}, {68, 7}, {63, 12}, {7, 12}, {2, 7}},
                  Color::hex(0x1A1A24));
    c.fillRect(8, 11, 55, 2, palette::MAGENTA);
    c.fillRect(20, 11, 10, 2, palette::CYAN);
    c.fillRect(40, 11, 10, 2, palette::AMBER);
    // Wheels sit 3 either side of the truck's centre with radius 3, so the pair meets at x; they
    // reach up to 14.5 and overlap the truck, which ends at 15.
    for (const int x : {16, 54}) {
        c.fillRect(x - 4, 13, 8, 2, palette::GREY);
        c.fillEllipse(x - 3, 17.5, 3, 3, palette::AMBER);
        c.fillEllipse(x + 3, 17.5, 3, 3, palette::AMBER.scaled(0.8));
        c.set(x - 3, 17, palette::YELLOW);
    }
    c.outline(palette::INK);
    return c;
}

}  // namespace assetgen
