/*
 * Builds the heroine's animation strip, 41 frames side by side, together with the table that names
 * its frame ranges. The frames are a list of painters in strip order, and each runs on a blank
 * canvas of its own that is then copied into its slot. Side views come from a few key poses and
 * blends between them, and front views from small offsets. The table and the list are written
 * separately, so adding or removing a frame means changing both.
 */
#include "tools/assetgen/heroine_art.hpp"

#include <cmath>
#include <functional>
#include <vector>

#include "tools/assetgen/figure_painter.hpp"
#include "tools/assetgen/palette.hpp"

namespace assetgen {

namespace {

// The poses below are in the coordinates of one frame: x 96 is the middle and y 86 the ground line
// under the feet.
constexpr int FRAME_W = 192;
constexpr int FRAME_H = 96;

// Joints left out of the list keep what a new Pose holds. WEAPON_TIP is given relative to the
// front hand, while the other joints are places in the frame.
Pose make(std::initializer_list<std::pair<Pose::Joint, Point>> joints) {
    Pose p;
    for (const auto& [j, pt] : joints) {
        p[j] = pt;
    }
    return p;
}

// Key poses, side view facing right (the strip mirrors them to face the enemy on the left).
const Pose READY = make({{Pose::HEAD, {101, 34}},
                         {Pose::NECK, {99, 41}},
                         {Pose::HIP, {96, 61}},
                         {Pose::ELBOW_BACK, {100, 52}},
                         {Pose::HAND_BACK, {106, 52}},
                         {Pose::ELBOW_FRONT, {103, 51}},
                         {Pose::HAND_FRONT, {108, 50}},
                         {Pose::KNEE_BACK, {88, 73}},
                         {Pose::FOOT_BACK, {84, 86}},
                         {Pose::KNEE_FRONT, {105, 72}},
                         {Pose::FOOT_FRONT, {108, 86}},
                         {Pose::WEAPON_TIP, {16, -17}}});
// Both hands are above the head and the blade points back over it: (96, 29) plus (-19, -12) puts
// the tip at (77, 17).
const Pose WIND_UP = make({{Pose::HEAD, {96, 35}},
                           {Pose::NECK, {95, 42}},
                           {Pose::HIP, {94, 62}},
                           {Pose::ELBOW_BACK, {96, 38}},
                           {Pose::HAND_BACK, {95, 30}},
                           {Pose::ELBOW_FRONT, {98, 37}},
                           {Pose::HAND_FRONT, {96, 29}},
                           {Pose::KNEE_BACK, {87, 74}},
                           {Pose::FOOT_BACK, {83, 86}},
                           {Pose::KNEE_FRONT, {102, 73}},
                           {Pose::FOOT_FRONT, {106, 86}},
                           {Pose::WEAPON_TIP, {-19, -12}}});
// The front foot lands 10 pixels ahead of where it stood in WIND_UP, with the blade almost
// upright.
const Pose STEP = make({{Pose::HEAD, {108, 36}},
                        {Pose::NECK, {105, 43}},
                        {Pose::HIP, {101, 62}},
                        {Pose::ELBOW_BACK, {105, 36}},
                        {Pose::HAND_BACK, {107, 28}},
                        {Pose::ELBOW_FRONT, {108, 35}},
                        {Pose::HAND_FRONT, {108, 27}},
                        {Pose::KNEE_BACK, {90, 74}},
                        {Pose::FOOT_BACK, {86, 86}},
                        {Pose::KNEE_FRONT, {112, 72}},
                        {Pose::FOOT_FRONT, {116, 86}},
                        {Pose::WEAPON_TIP, {2, -24}}});
// The longest reach of the attack: the hand at (124, 49) plus (26, -2) puts the tip at (150, 47).
const Pose STRIKE = make({{Pose::HEAD, {113, 40}},
                          {Pose::NECK, {109, 46}},
                          {Pose::HIP, {102, 65}},
                          {Pose::ELBOW_BACK, {114, 49}},
                          {Pose::HAND_BACK, {122, 50}},
                          {Pose::ELBOW_FRONT, {116, 47}},
                          {Pose::HAND_FRONT, {124, 49}},
                          {Pose::KNEE_BACK, {87, 77}},
                          {Pose::FOOT_BACK, {82, 86}},
                          {Pose::KNEE_FRONT, {117, 73}},
                          {Pose::FOOT_FRONT, {120, 86}},
                          {Pose::WEAPON_TIP, {26, -2}}});
// Knees and feet are the same as in STRIKE, so the stance stays planted while the upper body
// follows the blade down.
const Pose FOLLOW = make({{Pose::HEAD, {115, 44}},
                          {Pose::NECK, {110, 49}},
                          {Pose::HIP, {102, 67}},
                          {Pose::ELBOW_BACK, {113, 55}},
                          {Pose::HAND_BACK, {120, 61}},
                          {Pose::ELBOW_FRONT, {115, 54}},
                          {Pose::HAND_FRONT, {122, 60}},
                          {Pose::KNEE_BACK, {87, 77}},
                          {Pose::FOOT_BACK, {82, 86}},
                          {Pose::KNEE_FRONT, {117, 73}},
                          {Pose::FOOT_FRONT, {120, 86}},
                          {Pose::WEAPON_TIP, {18, 17}}});
// Her fall: hit, knees giving way, sitting, falling back, lying still.
const Pose RECOIL = make({{Pose::HEAD, {95, 35}},
                          {Pose::NECK, {95, 42}},
                          {Pose::HIP, {94, 62}},
                          {Pose::ELBOW_BACK, {90, 47}},
                          {Pose::HAND_BACK, {86, 50}},
                          {Pose::ELBOW_FRONT, {100, 46}},
                          {Pose::HAND_FRONT, {104, 44}},
                          {Pose::KNEE_BACK, {88, 74}},
                          {Pose::FOOT_BACK, {84, 86}},
                          {Pose::KNEE_FRONT, {103, 73}},
                          {Pose::FOOT_FRONT, {107, 86}},
                          {Pose::WEAPON_TIP, {8, -18}}});
const Pose BUCKLE = make({{Pose::HEAD, {88, 42}},
                          {Pose::NECK, {90, 49}},
                          {Pose::HIP, {92, 68}},
                          {Pose::ELBOW_BACK, {90, 58}},
                          {Pose::HAND_BACK, {92, 66}},
                          {Pose::ELBOW_FRONT, {95, 58}},
                          {Pose::HAND_FRONT, {99, 66}},
                          {Pose::KNEE_BACK, {86, 78}},
                          {Pose::FOOT_BACK, {84, 86}},
                          {Pose::KNEE_FRONT, {101, 76}},
                          {Pose::FOOT_FRONT, {106, 86}},
                          {Pose::WEAPON_TIP, {14, 10}}});
// The back foot has moved from x 84 to 104, so both legs now lie in front of the hip.
const Pose SIT = make({{Pose::HEAD, {83, 55}},
                       {Pose::NECK, {86, 62}},
                       {Pose::HIP, {90, 78}},
                       {Pose::ELBOW_BACK, {83, 72}},
                       {Pose::HAND_BACK, {82, 80}},
                       {Pose::ELBOW_FRONT, {94, 72}},
                       {Pose::HAND_FRONT, {98, 80}},
                       {Pose::KNEE_BACK, {96, 80}},
                       {Pose::FOOT_BACK, {104, 86}},
                       {Pose::KNEE_FRONT, {101, 77}},
                       {Pose::FOOT_FRONT, {109, 86}},
                       {Pose::WEAPON_TIP, {16, 4}}});
const Pose FALLING = make({{Pose::HEAD, {70, 71}},
                           {Pose::NECK, {76, 75}},
                           {Pose::HIP, {92, 82}},
                           {Pose::ELBOW_BACK, {72, 80}},
                           {Pose::HAND_BACK, {68, 84}},
                           {Pose::ELBOW_FRONT, {82, 80}},
                           {Pose::HAND_FRONT, {86, 84}},
                           {Pose::KNEE_BACK, {101, 79}},
                           {Pose::FOOT_BACK, {110, 85}},
                           {Pose::KNEE_FRONT, {104, 77}},
                           {Pose::FOOT_FRONT, {113, 85}},
                           {Pose::WEAPON_TIP, {18, 2}}});
// The joints lie between y 80 and 86, and the sword is flat on the ground line with its hand at y
// 86 and no height in its tip.
const Pose LYING = make({{Pose::HEAD, {67, 81}},
                         {Pose::NECK, {74, 83}},
                         {Pose::HIP, {94, 83}},
                         {Pose::ELBOW_BACK, {70, 86}},
                         {Pose::HAND_BACK, {63, 86}},
                         {Pose::ELBOW_FRONT, {82, 86}},
                         {Pose::HAND_FRONT, {88, 86}},
                         {Pose::KNEE_BACK, {104, 82}},
                         {Pose::FOOT_BACK, {116, 86}},
                         {Pose::KNEE_FRONT, {106, 80}},
                         {Pose::FOOT_FRONT, {118, 85}},
                         {Pose::WEAPON_TIP, {22, 0}}});

using Painter = std::function<void(Canvas&)>;

// A side-view frame: drawn facing right, lit, then mirrored to face left.
Painter side(Pose pose, double slashFrom = 0, double slashTo = 0) {
    // The capture copies the pose and the angles, which matters because the painters run after
    // `frames` has returned and its temporary poses are gone.
    return [=](Canvas& c) {
        FigurePainter::side(c, pose, HeroineArt::look());
        FigurePainter::finish(c, palette::CYAN, palette::MAGENTA);
        if (slashFrom != slashTo) {
            const Point reach = pose[Pose::WEAPON_TIP];
            // Painted after `finish`, so the arc gets no outline, and before the mirroring, so its
            // angles are those of the pose facing right. The radius is the blade's length plus
            // one, about 27 for STRIKE. Equal angles mean no arc.
            FigurePainter::slash(c, pose[Pose::HAND_FRONT], std::hypot(reach.x, reach.y) + 1,
                                 slashFrom, slashTo, palette::CYAN);
        }
        // The flip swaps the two rim colours as well. That is why cyan is passed as the left rim
        // here but as the right one in `front`: both kinds of frame end with the same colour on
        // the same side.
        c = c.mirrored();
    };
}

Painter front(FigurePainter::Front f) {
    return [=](Canvas& c) {
        FigurePainter::front(c, f, HeroineArt::look());
        FigurePainter::finish(c, palette::MAGENTA, palette::CYAN);
    };
}

std::vector<Painter> frames() {
    std::vector<Painter> out;
    // Walking towards the viewer: each foot lifts in turn, the body rises as they pass.
    const double walk[4][4] = {{0, 4, 1, 0}, {0, 1, 0, -1}, {4, 0, -1, 0}, {1, 0, 0, -1}};
    // The columns are left lift, right lift, arm swing and bob, which is not the order of the
    // fields in Front. The first row, {0, 4, 1, 0}, lifts the right foot by 4 with a swing of 1
    // and lets hair and scarf sway by -1, against the arms.
    for (const auto& w : walk) {
        out.push_back(front({96, 86, w[3], w[0], w[1], w[2], -w[2], false}));
    }
    // Idling: a slow breath lifts the shoulders by a pixel; hair and scarf stir.
    const double breath[4] = {0, 0, -1, -1};
    const double stir[4] = {0, 0.5, 1, 0.5};
    for (int i = 0; i < 4; ++i) {
        out.push_back(front({96, 86, breath[i], 0, 0, 0, stir[i], false}));
    }
    // Sword ready: the same breath in a fighting stance.
    for (int i = 0; i < 4; ++i) {
        out.push_back(side(READY.upperMoved(0, -breath[i])));
    }
    // The attack: coil, raise the blade, step in, swing through, recover.
    const double up = -M_PI / 2;
    out.push_back(side(READY));
    out.push_back(side(READY.lerp(WIND_UP, 0.5)));
    out.push_back(side(WIND_UP));
    // Holds the coil for one more frame, shifted by a pixel so that it does not freeze.
    out.push_back(side(WIND_UP.moved(0, 1)));
    out.push_back(side(WIND_UP.lerp(STEP, 0.5)));
    out.push_back(side(STEP));
    out.push_back(side(STEP.lerp(STRIKE, 0.5), up - 0.3, up + 0.6));
    // Each arc starts a little before the last one ended, so the sweep reads as one movement: the
    // previous frame stops at about -0.97 and this one starts at -1.27, then this one stops at
    // -0.05 and the next starts at -0.3. The end angles follow the blade, which points at about
    // -0.08 in STRIKE and 0.76 in FOLLOW.
    out.push_back(side(STRIKE, up + 0.3, -0.05));
    out.push_back(side(FOLLOW, -0.3, 0.75));
    out.push_back(side(FOLLOW.moved(0, 1)));
    out.push_back(side(FOLLOW));
    out.push_back(side(FOLLOW));
    // The last step is 1.0, which is READY itself, so the attack ends in the stance it began with.
    for (double t : {0.25, 0.5, 0.75, 1.0}) {
        out.push_back(side(FOLLOW.lerp(READY, t)));
    }
    // The fall, ending lying still for the last frames, which the game holds.
    out.push_back(side(READY.lerp(RECOIL, 0.5)));
    out.push_back(side(RECOIL));
    out.push_back(side(RECOIL.lerp(BUCKLE, 0.5)));
    out.push_back(side(BUCKLE));
    out.push_back(side(BUCKLE.lerp(SIT, 0.5)));
    out.push_back(side(SIT));
    out.push_back(side(SIT.lerp(FALLING, 0.5)));
    out.push_back(side(FALLING));
    out.push_back(side(FALLING.lerp(LYING, 0.6)));
    // One pixel above the final rest, a slight bounce before she settles.
    out.push_back(side(LYING.moved(0, -1)));
    for (int i = 0; i < 3; ++i) {
        out.push_back(side(LYING));
    }
    return out;
}

}  // namespace

// Frame numbers start at 1 and both ends count: 4 + 4 + 4 + 16 + 13 = 41. They must match the
// order and number of painters in `frames`, since nothing here checks them.
StripLayout HeroineArt::layout() {
    return {FRAME_W,
            FRAME_H,
            41,
            {{"walking_ahead", 1, 4},
             {"idle", 5, 8},
             {"attack_idle", 9, 12},
             {"attack", 13, 28},
             {"down", 29, 41}}};
}

Canvas HeroineArt::strip() {
    const auto painters = frames();
    Canvas out(FRAME_W * static_cast<int>(painters.size()), FRAME_H, Canvas::Kind::Transparent);
    for (size_t i = 0; i < painters.size(); ++i) {
        // A canvas of its own lets the painter use frame coordinates and keeps the mirroring and
        // the outline away from the neighbouring frames.
        Canvas frame(FRAME_W, FRAME_H, Canvas::Kind::Transparent);
        painters[i](frame);
        out.draw(frame, static_cast<int>(i) * FRAME_W, 0);
    }
    return out;
}

// Shared by the strip and the portrait. Fields not set here keep the defaults of Look.
Look HeroineArt::look() {
    Look l;
    l.skin = palette::SKIN;
    l.hair = Color::hex(0x1C1230);
    l.top = Color::hex(0x2E2A4A);
    l.bottom = Color::hex(0x18121F);
    l.shoes = Color::hex(0x241C30);
    l.accent = palette::RED;
    l.hairStyle = Look::Hair::Long;
    l.weapon = Look::Weapon::Sword;
    // Also changes the side view's legs, which get bare thighs and high boots instead of trousers.
    l.skirt = true;
    l.scarf = true;
    l.torsoWidth = 8;
    l.limbWidth = 3.5;
    return l;
}

}  // namespace assetgen
