/*
 * Builds the sprite strip of one enemy kind from hand-placed key poses. The kind number selects a
 * look, a set of arm and weapon poses and the frame ranges. The strip method gathers one pose per
 * frame in the order idle, walk, attack, fall, then paints each into its own small canvas and
 * copies that into the strip. The layout method gives the matching tags, and the strip method
 * reads its frame counts from them, so the order of the tags and the order of the poses must
 * change together.
 */
#include "tools/assetgen/enemy_art.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "tools/assetgen/figure_painter.hpp"
#include "tools/assetgen/look.hpp"
#include "tools/assetgen/palette.hpp"
#include "tools/assetgen/pose.hpp"

namespace assetgen {

namespace {

// Joint positions are pixels within one frame, with y growing downwards. Standing feet rest at y
// 86, which serves as the ground line for the poses below.
constexpr int FRAME_W = 192;
constexpr int FRAME_H = 96;

// Last frame of "attack" and of "down" per kind; "idle" and "walking_right" are the same for all.
struct KindRanges {
    int attackTo;
    int downTo;
};
// Indexed by kind minus 1. Kind 1 attacks in frames 9 to 14 and falls in 15 to 22, which makes 6
// and 8 frames.
constexpr std::array<KindRanges, EnemyArt::KINDS> RANGES = {
    {{14, 22}, {16, 23}, {16, 23}, {15, 24}, {14, 22}}};

// Fields a case does not set keep the defaults of Look, apart from the skin set here for all. The
// last kind is handled by the default branch.
Look lookOf(int kind) {
    Look l;
    l.skin = Color::hex(0xD9A07E);
    switch (kind) {
        case 1:  // street thug with a knife
            l.hair = Color::hex(0x1A1420);
            l.top = Color::hex(0x2D5A4A);
            l.bottom = Color::hex(0x2E3650);
            l.shoes = Color::hex(0xD8D4E0);
            l.accent = palette::AMBER;
            l.hairStyle = Look::Hair::Buzz;
            l.weapon = Look::Weapon::Knife;
            break;
        case 2:  // sunglasses, pompadour, bat
            l.skin = Color::hex(0xE8B896);
            l.hair = Color::hex(0x120C18);
            l.top = Color::hex(0x221A22);
            l.bottom = Color::hex(0x3A2A48);
            l.shoes = Color::hex(0x0E0A10);
            l.accent = palette::MAGENTA;
            l.hairStyle = Look::Hair::Pompadour;
            l.sunglasses = true;
            l.weapon = Look::Weapon::Bat;
            l.torsoWidth = 11;
            l.limbWidth = 4.5;
            l.headRadius = 6.5;
            break;
        case 3:  // girl with a chain
            l.skin = palette::SKIN;
            l.hair = Color::hex(0xE0408A);
            l.top = Color::hex(0xDCD8EA);
            l.bottom = Color::hex(0x7A0A1E);
            l.shoes = Color::hex(0x181424);
            l.accent = palette::CYAN;
            l.hairStyle = Look::Hair::Ponytail;
            l.skirt = true;
            l.weapon = Look::Weapon::Chain;
            l.torsoWidth = 8;
            l.limbWidth = 3.5;
            break;
        case 4:  // hooded, masked, chain
            l.hair = Color::hex(0x100C16);
            l.top = Color::hex(0x3A2656);
            l.bottom = Color::hex(0x1A1826);
            l.shoes = Color::hex(0x100C16);
            l.accent = palette::RED;
            l.hairStyle = Look::Hair::None;
            l.headwear = Look::Headwear::Hood;
            l.mask = true;
            l.weapon = Look::Weapon::Chain;
            l.torsoWidth = 9.5;
            break;
        default:  // helmet, long coat, spear
            l.hair = Color::hex(0x100C16);
            l.top = Color::hex(0x4A4030);
            l.bottom = Color::hex(0x201C18);
            l.shoes = Color::hex(0x120E0C);
            l.accent = Color::hex(0x9098B0);
            l.hairStyle = Look::Hair::None;
            l.headwear = Look::Headwear::Helmet;
            l.longCoat = true;
            l.weapon = Look::Weapon::Spear;
            l.torsoWidth = 10;
            break;
    }
    return l;
}

// A joint missing from the list keeps whatever a fresh Pose holds, so full poses should name them
// all.
Pose make(std::initializer_list<std::pair<Pose::Joint, Point>> joints) {
    Pose p;
    for (const auto& [j, pt] : joints) {
        p[j] = pt;
    }
    return p;
}

// A standing figure facing right; the weapon is set per kind.
Pose stance(Point hand, Point elbow, Point tip) {
    // The weapon tip is an offset from the front hand, not a position in the frame like the other
    // joints. An offset of {10, -4} points ahead and slightly up, and it follows the hand wherever
    // that moves.
    return make({{Pose::HEAD, {97, 31}},
                 {Pose::NECK, {96, 38}},
                 {Pose::HIP, {95, 59}},
                 {Pose::ELBOW_BACK, {92, 48}},
                 {Pose::HAND_BACK, {91, 56}},
                 {Pose::ELBOW_FRONT, elbow},
                 {Pose::HAND_FRONT, hand},
                 {Pose::KNEE_BACK, {91, 72}},
                 {Pose::FOOT_BACK, {88, 86}},
                 {Pose::KNEE_FRONT, {100, 72}},
                 {Pose::FOOT_FRONT, {103, 86}},
                 {Pose::WEAPON_TIP, tip}});
}

// The same figure moved into another pose of the arms and the weapon.
Pose armed(const Pose& base, Point hand, Point elbow, Point tip, double lean = 0) {
    // The lean comes first, so the hand and elbow set afterwards end up exactly where the caller
    // asked, whatever the lean did to them.
    Pose p = base.upperMoved(lean, 0);
    p[Pose::HAND_FRONT] = hand;
    p[Pose::ELBOW_FRONT] = elbow;
    p[Pose::WEAPON_TIP] = tip;
    return p;
}

// Drops the body by 2 pixels and widens the stride while both feet stay on the ground line. With
// forward 8 the front foot goes to 112 and the back foot to 84, 28 apart instead of the 15 of the
// stance.
Pose lunge(const Pose& p, double forward) {
    Pose out = p.upperMoved(forward, 2);
    out[Pose::HIP].x += forward * 0.5;
    out[Pose::HIP].y += 2;
    out[Pose::FOOT_FRONT] = {108 + forward * 0.5, 86};
    out[Pose::KNEE_FRONT] = {105 + forward * 0.5, 72};
    out[Pose::FOOT_BACK] = {84, 86};
    out[Pose::KNEE_BACK] = {88, 74};
    return out;
}

// Each attack list begins and ends with the rest pose, so the attack starts from and returns to
// the standing figure.
struct Moves {
    Pose rest;
    std::vector<Pose> attack;  // key poses of the attack, spread over its frames
};

// A key pose listed twice in a row takes a larger share of the attack's frames, which holds the
// blow long enough to be seen. Poses that wind up use a negative lean, away from the target,
// before the lunge goes forward.
Moves moves(int kind) {
    switch (kind) {
        case 1: {
            const Pose rest = stance({102, 55}, {99, 48}, {10, -4});
            const Pose back = armed(rest, {92, 52}, {95, 46}, {6, -2}, -2);
            const Pose stab = lunge(armed(rest, {122, 48}, {114, 46}, {12, -1}), 8);
            return {rest, {rest, back, stab, stab, rest}};
        }
        case 2: {
            const Pose rest = stance({101, 46}, {102, 53}, {-11, -15});
            const Pose raise = armed(rest, {98, 26}, {100, 36}, {-9, -19}, -1);
            const Pose over = lunge(armed(rest, {112, 38}, {106, 40}, {19, -9}), 5);
            const Pose smash = lunge(armed(rest, {114, 56}, {108, 48}, {17, 15}), 7);
            return {rest, {rest, raise, raise, over, smash, smash, rest}};
        }
        case 3: {
            const Pose rest = stance({101, 56}, {99, 49}, {2, 16});
            // The three whirl tips all lie 17 pixels from the hand, so the chain keeps its length
            // while it swings from behind, over the top and to the front.
            const Pose whirl1 = armed(rest, {100, 29}, {99, 38}, {-15, -8});
            const Pose whirl2 = armed(rest, {101, 28}, {100, 37}, {0, -17});
            const Pose whirl3 = armed(rest, {102, 29}, {101, 38}, {15, -8});
            const Pose lash = lunge(armed(rest, {114, 44}, {107, 44}, {28, 3}), 6);
            return {rest, {rest, whirl1, whirl2, whirl3, lash, lash, rest}};
        }
        case 4: {
            const Pose rest = stance({100, 57}, {98, 49}, {-3, 15});
            const Pose swingBack = armed(rest, {91, 47}, {93, 46}, {-17, 5}, -2);
            const Pose whip = lunge(armed(rest, {112, 46}, {106, 45}, {29, -4}), 6);
            const Pose snap = lunge(armed(rest, {113, 48}, {106, 46}, {30, 3}), 6);
            return {rest, {rest, swingBack, whip, snap, rest}};
        }
        default: {
            const Pose rest = stance({104, 52}, {101, 47}, {2, -34});
            const Pose level = armed(rest, {96, 50}, {97, 46}, {31, -3}, -3);
            const Pose thrust = lunge(armed(rest, {114, 50}, {108, 48}, {34, -1}), 8);
            return {rest, {rest, level, thrust, thrust, rest}};
        }
    }
}

std::vector<Pose> walk(const Pose& rest) {
    // Two contacts and two passings; arms swing against the legs.
    struct Legs {
        Point kneeF, footF, kneeB, footB;
        double bob;
    };
    // The last two entries repeat the first two with the legs exchanged, so the cycle loops. In
    // the passing entries one foot is lifted to y 83 while the other stays at 86, and the bob of
    // -1 raises the body by a pixel.
    const Legs legs[4] = {{{101, 72}, {105, 86}, {91, 72}, {87, 86}, 0},
                          {{97, 72}, {97, 86}, {97, 71}, {94, 83}, -1},
                          {{91, 72}, {87, 86}, {101, 72}, {105, 86}, 0},
                          {{97, 71}, {94, 83}, {97, 72}, {97, 86}, -1}};
    std::vector<Pose> out;
    for (int i = 0; i < 4; ++i) {
        Pose p = rest.upperMoved(1, legs[i].bob);
        p[Pose::HIP].y += legs[i].bob;
        p[Pose::KNEE_FRONT] = legs[i].kneeF;
        p[Pose::FOOT_FRONT] = legs[i].footF;
        p[Pose::KNEE_BACK] = legs[i].kneeB;
        p[Pose::FOOT_BACK] = legs[i].footB;
        // Only the back arm swings, the elbow half as far as the hand. The front hand gets no
        // swing, since the weapon hangs from it.
        const double swing = i == 0 ? -3 : (i == 2 ? 3 : 0);
        p[Pose::HAND_BACK].x += swing;
        p[Pose::ELBOW_BACK].x += swing * 0.5;
        out.push_back(p);
    }
    return out;
}

// Falling backwards, away from the heroine, and lying still.
std::vector<Pose> fall(const Pose& rest) {
    // Only this pose and the one before it derive from the kind's rest pose. The kneeling and
    // lying poses are fixed positions, the same for every kind.
    Pose recoil = rest.upperMoved(-5, 1);
    recoil[Pose::HAND_BACK] = {84, 46};
    recoil[Pose::ELBOW_BACK] = {88, 44};
    Pose knees = make({{Pose::HEAD, {86, 44}},
                       {Pose::NECK, {88, 51}},
                       {Pose::HIP, {92, 70}},
                       {Pose::ELBOW_BACK, {86, 58}},
                       {Pose::HAND_BACK, {84, 66}},
                       {Pose::ELBOW_FRONT, {94, 60}},
                       {Pose::HAND_FRONT, {98, 68}},
                       {Pose::KNEE_BACK, {92, 80}},
                       {Pose::FOOT_BACK, {86, 86}},
                       {Pose::KNEE_FRONT, {101, 78}},
                       {Pose::FOOT_FRONT, {104, 86}},
                       {Pose::WEAPON_TIP, {8, 10}}});
    Pose lying = make({{Pose::HEAD, {66, 81}},
                       {Pose::NECK, {73, 83}},
                       {Pose::HIP, {94, 83}},
                       {Pose::ELBOW_BACK, {70, 86}},
                       {Pose::HAND_BACK, {62, 86}},
                       {Pose::ELBOW_FRONT, {80, 86}},
                       {Pose::HAND_FRONT, {86, 86}},
                       {Pose::KNEE_BACK, {104, 82}},
                       {Pose::FOOT_BACK, {116, 86}},
                       {Pose::KNEE_FRONT, {106, 80}},
                       {Pose::FOOT_FRONT, {118, 85}},
                       {Pose::WEAPON_TIP, {12, 0}}});
    // The halfway pose puts the head at about (76, 62.5), between kneeling and lying, so the body
    // tips over rather than jumping to the ground.
    return {rest, recoil, knees, knees.lerp(lying, 0.5), lying, lying};
}

}  // namespace

StripLayout EnemyArt::layout() const {
    // The kind must lie between 1 and KINDS, as the index is not checked here.
    const KindRanges r = RANGES[static_cast<size_t>(kind_ - 1)];
    // Tag ranges count from 1 and include both ends. They follow each other without gaps, so the
    // end of "down" is also the number of frames. The strip method picks "attack" and "down" by
    // their places 2 and 3 in this list.
    return {FRAME_W,
            FRAME_H,
            r.downTo,
            {{"idle", 1, 4},
             {"walking_right", 5, 8},
             {"attack", 9, r.attackTo},
             {"down", r.attackTo + 1, r.downTo}}};
}

Canvas EnemyArt::strip() const {
    const StripLayout l = layout();
    const Look look = lookOf(kind_);
    const Moves m = moves(kind_);
    std::vector<Pose> poses;
    // The upper body sits one pixel lower in the last two idle frames and the hip half a pixel,
    // which reads as slow breathing.
    const double breath[4] = {0, 0, 1, 1};
    for (double b : breath) {
        Pose p = m.rest.upperMoved(0, b);
        p[Pose::HIP].y += b * 0.5;
        poses.push_back(p);
    }
    for (const Pose& p : walk(m.rest)) {
        poses.push_back(p);
    }
    for (const Pose& p : Pose::spread(m.attack, l.tags[2].to - l.tags[2].from + 1)) {
        poses.push_back(p);
    }
    // The last frames of the fall repeat the lying pose: the body comes to rest.
    const int downFrames = l.tags[3].to - l.tags[3].from + 1;
    // Two frames are held back for the copies added below. Kind 1 has 8 falling frames, so 6 are
    // spread over the six key poses and 2 repeat the last one.
    auto falling = Pose::spread(fall(m.rest), downFrames - 2);
    falling.push_back(falling.back());
    falling.push_back(falling.back());
    for (const Pose& p : falling) {
        poses.push_back(p);
    }

    // Tags count from 1 but poses from 0, so frame 9 is index 8.
    const size_t attackFrom = static_cast<size_t>(l.tags[2].from - 1);
    const size_t attackTo = static_cast<size_t>(l.tags[2].to - 1);
    Canvas out(FRAME_W * l.frames, FRAME_H, Canvas::Kind::Transparent);
    // The number of poses must equal the frame count of the layout, because the strip's width was
    // fixed from the latter.
    for (size_t i = 0; i < poses.size(); ++i) {
        // A separate canvas per frame keeps the finishing step from seeing the neighbouring
        // frames. The streak is painted after that step, so it is not finished along with the
        // figure.
        Canvas frame(FRAME_W, FRAME_H, Canvas::Kind::Transparent);
        FigurePainter::side(frame, poses[i], look);
        FigurePainter::finish(frame, palette::MAGENTA, palette::CYAN);
        // A fast stroke of the weapon leaves a streak behind it (not the return to rest).
        if (i > attackFrom && i <= attackTo &&
            poses[i][Pose::HAND_FRONT].x >= poses[i - 1][Pose::HAND_FRONT].x) {
            const Point was = poses[i - 1][Pose::WEAPON_TIP];
            const Point now = poses[i][Pose::WEAPON_TIP];
            // Tips are offsets from the hand, so these are the weapon's angles around it, and
            // negative ones point up. A tip going from (-9, -19) to (19, -9) turns from about
            // -2.01 to -0.44.
            const double from = std::atan2(was.y, was.x);
            const double to = std::atan2(now.y, now.x);
            // Turns of 0.6 radians or less are too slow for a streak. The upper limit drops jumps
            // where the angle wraps: from (-17, 5) to (-17, -5) it goes from 2.86 to -2.86, which
            // would sweep almost a full circle for a small move.
            if (std::abs(to - from) > 0.6 && std::abs(to - from) < M_PI) {
                FigurePainter::slash(frame, poses[i][Pose::HAND_FRONT], std::hypot(now.x, now.y),
                                     from, to, look.accent);
            }
        }
        out.draw(frame, static_cast<int>(i) * FRAME_W, 0);
    }
    return out;
}

}  // namespace assetgen
