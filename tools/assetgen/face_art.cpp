/*
 * Paints the speech-box portraits as flat shapes layered from back to front, so later shapes cover
 * earlier ones and the order of calls is part of the drawing. A portrait starts from a shared bust
 * on a lit backdrop, gets its own hair, features and clothes on top, and leaves through a shared
 * last step that adds the rim light and doubles the size. The heroine's main colours come from the
 * look that also paints her strip, so a change there changes her portrait too.
 */
#include "tools/assetgen/face_art.hpp"

#include "tools/assetgen/heroine_art.hpp"
#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/scene_kit.hpp"

namespace assetgen {

namespace {

// Portraits are drawn on a 50 × 50 grid and doubled: chunky pixels that stay crisp when the
// speech box shrinks them to 36 × 36.
constexpr int GRID = 50;

// Callers fill this by position, so reordering the fields would silently swap colours.
struct Bust {
    Color glow;  // neon behind the head
    Color skin;
    Color clothes;
    Color collar;
};

// The head goes on after the neck and hides its top: the neck starts at y 30, while the head, 12
// pixels tall either side of y 23, reaches down to 35. Callers place hair and glasses by this
// head, which spans about x 15 to 35.
Canvas start(const Bust& b) {
    Canvas c(GRID, GRID, Canvas::Kind::Transparent);
    c.fill(palette::NIGHT);
    SceneKit::gradient(c, 0, 0, GRID, GRID, palette::INK, b.glow.scaled(0.35));
    c.lightPool(25, 22, 24, 24, b.glow, 0.35);
    // Shoulders, neck and head.
    c.fillPolygon({{6, 50}, {10, 40}, {20, 36}, {30, 36}, {40, 40}, {44, 50}}, b.clothes);
    c.fillPolygon({{18, 38}, {25, 45}, {32, 38}, {30, 36}, {20, 36}}, b.collar);
    c.fillRect(21, 30, 8, 8, b.skin.scaled(0.8));
    c.fillEllipse(25, 23, 10, 12, b.skin);
    return c;
}

// `y` is the top row of the eyes. They are 3 pixels wide from x 19 and 29, so their middles at 20
// and 30 lie evenly around the face's centre line at 25.
void eyes(Canvas& c, Color iris, int y, bool angry) {
    for (const int x : {19, 29}) {
        c.fillRect(x, y, 3, 3, palette::INK);
        c.fillRect(x + (x < 25 ? 1 : 0), y + 1, 2, 2, iris);
        c.set(x + (x < 25 ? 1 : 1), y, palette::WHITE);
        if (angry) {
            // Angry brows drop towards the nose. With y 22 the left one runs from (18, 19) to (22,
            // 21) and the right one from (28, 20) to (32, 19).
            c.line(x - 1, y - 3 + (x < 25 ? 0 : 1), x + 3, y - 2 + (x < 25 ? 1 : -1), palette::INK);
        } else {
            c.fillRect(x - 1, y - 3, 4, 1, palette::INK);
        }
    }
}

// The light is added before the doubling, so it is made of the same 2 × 2 blocks as the rest. This
// changes the canvas passed in as well as returning a new one.
Canvas finish(Canvas& c, Color rim) {
    c.rimLight(1, 0, rim, 0.4);
    Canvas out(100, 100, Canvas::Kind::Opaque);
    out.drawScaled(c, 0, 0, 2);
    return out;
}

}  // namespace

Canvas FaceArt::heroine() {
    const Look l = HeroineArt::look();
    Canvas c = start({palette::MAGENTA, l.skin, l.top, l.top.scaled(0.7)});
    // Long dark hair behind, the face, bangs with a parting, a red clip.
    c.fillPolygon(
        {{13, 20}, {14, 10}, {25, 8}, {36, 10}, {37, 20}, {39, 44}, {34, 40}, {16, 40}, {11, 44}},
        l.hair);
    // The hair has just covered the bust's head, so a slightly smaller face is laid back over it
    // and leaves hair showing round the edge.
    c.fillEllipse(25, 24, 9, 11, l.skin);
    c.fillPolygon({{14, 22},
                   {15, 11},
                   {25, 9},
                   {35, 11},
                   {36, 22},
                   {32, 16},
                   {28, 19},
                   {25, 14},
                   {22, 19},
                   {18, 16}},
                  l.hair);
    c.fillRect(31, 12, 4, 2, palette::RED);
    eyes(c, Color::hex(0xC02040), 23, false);
    c.fillRect(24, 31, 3, 1, Color::hex(0xB05060));
    c.fillRect(17, 28, 3, 1, Color::hex(0xF09090));
    c.fillRect(31, 28, 3, 1, Color::hex(0xF09090));
    // The red scarf.
    c.fillRect(16, 36, 18, 5, palette::RED);
    c.fillRect(16, 40, 18, 1, palette::DARK_RED);
    c.fillPolygon({{29, 40}, {34, 40}, {36, 50}, {30, 50}}, palette::RED.scaled(0.85));
    return finish(c, palette::CYAN);
}

// Kinds 1 to 4 have their own case. Kind 5 takes the default, and so does any number outside the
// table, so a portrait always comes back.
Canvas FaceArt::enemy(int kind) {
    const Color tan = Color::hex(0xD9A07E);
    switch (kind) {
        case 1: {
            Canvas c = start({palette::AMBER, tan, Color::hex(0x2D5A4A), Color::hex(0xE0E0E8)});
            c.fillEllipse(25, 15, 10, 6, Color::hex(0x1A1420));
            c.fillEllipse(25, 18, 10, 4, tan);
            eyes(c, Color::hex(0x303030), 22, true);
            c.line(31, 27, 34, 31, Color::hex(0xA04040));  // a scar
            c.fillRect(22, 31, 6, 1, palette::INK);
            // Dots in two rows by turns: x 19 gives 19 % 4 = 3 and lands on y 34, x 21 gives 1 and
            // lands on y 33, and so on up to x 31.
            for (int x = 19; x < 32; x += 2) {
                c.set(x, 33 + (x % 4 == 1 ? 0 : 1), tan.scaled(0.7));
            }
            return finish(c, palette::AMBER);
        }
        case 2: {
            Canvas c = start({palette::MAGENTA, Color::hex(0xE8B896), Color::hex(0x221A22),
                              Color::hex(0xB01030)});
            c.fillEllipse(25, 14, 11, 6, Color::hex(0x120C18));
            c.fillEllipse(29, 9, 9, 5, Color::hex(0x120C18));
            c.fillRect(34, 8, 3, 1, Color::hex(0x4A3A5A));
            // The dark band covers the place of the eyes, so `eyes` is not called for this face.
            c.fillRect(15, 21, 21, 5, palette::INK);
            c.fillRect(16, 22, 2, 1, palette::CYAN);
            c.fillRect(29, 22, 2, 1, palette::CYAN);
            c.line(23, 31, 28, 30, palette::INK);  // a smirk
            return finish(c, palette::MAGENTA);
        }
        case 3: {
            Canvas c =
                start({palette::CYAN, palette::SKIN, Color::hex(0xDCD8EA), Color::hex(0x1C2A5A)});
            const Color hair = Color::hex(0xE0408A);
            // Drawn before the cap of hair, which then hides the root of the tail.
            c.fillPolygon({{36, 14}, {44, 18}, {46, 34}, {40, 30}, {37, 20}}, hair.scaled(0.85));
            c.fillEllipse(25, 16, 11, 8, hair);
            c.fillEllipse(25, 24, 9, 10, palette::SKIN);
            c.fillPolygon({{15, 20}, {18, 11}, {32, 11}, {35, 20}, {30, 15}, {24, 18}, {20, 15}},
                          hair);
            c.fillRect(36, 12, 4, 3, palette::CYAN);
            eyes(c, Color::hex(0x20A0C0), 23, true);
            c.fillRect(23, 31, 4, 1, Color::hex(0xC04060));
            c.set(27, 30, Color::hex(0xC04060));
            return finish(c, palette::CYAN);
        }
        case 4: {
            Canvas c =
                start({palette::RED, palette::PALE, Color::hex(0x3A2656), Color::hex(0x2A1A40)});
            const Color hood = Color::hex(0x3A2656);
            // Larger than the bust's head in both directions, so the skin underneath disappears
            // before the mask goes on.
            c.fillEllipse(25, 22, 15, 17, hood);
            c.fillEllipse(25, 25, 9, 11, palette::PALE);
            c.fillRect(16, 22, 18, 1, hood.scaled(0.6));
            c.fillPolygon({{19, 23}, {23, 23}, {22, 25}}, palette::RED);
            c.fillPolygon({{27, 23}, {31, 23}, {28, 25}}, palette::RED);
            c.fillRect(22, 31, 6, 1, palette::GREY);
            c.fillRect(22, 33, 6, 1, palette::GREY);
            return finish(c, palette::RED);
        }
        default: {
            Canvas c =
                start({Color::hex(0x6A88C8), tan, Color::hex(0x4A4030), Color::hex(0x3A3226)});
            const Color metal = Color::hex(0x707890);
            c.fillEllipse(25, 20, 13, 13, metal);
            c.fillRect(12, 20, 26, 16, metal.scaled(0.8));
            c.fillRect(14, 21, 22, 4, palette::RED);
            c.fillRect(17, 22, 6, 1, palette::PINK);
            c.fillRect(15, 28, 20, 7, metal.scaled(0.55));
            // Six slots, at x 17, 20 and on to 32, which stay inside the plate that spans 15 to
            // 34.
            for (int x = 17; x < 34; x += 3) {
                c.fillRect(x, 30, 1, 3, palette::INK);
            }
            c.fillRect(24, 7, 3, 5, metal.mix(palette::WHITE, 0.3));
            c.fillRect(12, 36, 26, 6, Color::hex(0x4A4030));
            return finish(c, Color::hex(0x6A88C8));
        }
    }
}

Canvas FaceArt::shopkeeper() {
    const Color skin = Color::hex(0xE0B090);
    Canvas c = start({palette::GREEN, skin, Color::hex(0x7A6A5A), Color::hex(0xE8E4D8)});
    // Bald crown, grey sides, round glasses, a big white moustache, the apron's straps.
    c.fillRect(14, 18, 3, 10, palette::PALE);
    c.fillRect(33, 18, 3, 10, palette::PALE);
    c.set(22, 13, skin.mix(palette::WHITE, 0.5));
    c.set(23, 13, skin.mix(palette::WHITE, 0.5));
    for (const int x : {20, 30}) {
        // The lens is one pixel smaller than the amber disc under it, which leaves a thin ring as
        // the frame.
        c.fillEllipse(x, 23, 4, 4, palette::AMBER);
        c.fillEllipse(x, 23, 3, 3, skin.mix(palette::WHITE, 0.3));
        c.fillRect(x - 1, 23, 2, 2, palette::INK);
    }
    c.fillRect(24, 22, 2, 1, palette::AMBER);
    c.fillPolygon({{17, 31}, {25, 28}, {33, 31}, {31, 33}, {25, 31}, {19, 33}}, palette::WHITE);
    c.fillRect(23, 34, 4, 1, Color::hex(0x904040));
    c.fillRect(17, 40, 3, 10, Color::hex(0x2A5A3A));
    c.fillRect(30, 40, 3, 10, Color::hex(0x2A5A3A));
    return finish(c, palette::GREEN);
}

}  // namespace assetgen
