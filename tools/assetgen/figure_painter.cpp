/*
 * Turns joint positions and a look into a pixel figure by painting limbs, clothes and head from
 * the farthest to the nearest. The side view takes its joints from a pose and hands the head and
 * the weapon to helpers, while the front view works out its own joints from the foot line and a
 * few offsets. Neither view adds the outline or the rim light, so the caller runs that step once
 * the figure is complete. The sword arc is separate and can be painted afterwards to stay free of
 * the outline. No state is kept between calls; everything lands on the canvas passed in.
 */
#include "tools/assetgen/figure_painter.hpp"

#include <cmath>

#include "tools/assetgen/palette.hpp"

namespace assetgen {

namespace {

constexpr Color STEEL = Color::hex(0xDDEEFF);
constexpr Color STEEL_DARK = Color::hex(0x8894B0);
constexpr Color WOOD = Color::hex(0x9A6A3A);
constexpr Color CHAIN = Color::hex(0xA8A8C0);
constexpr Color CHAIN_DARK = Color::hex(0x5A5A74);

Point add(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point scale(Point a, double s) {
    return {a.x * s, a.y * s};
}
double length(Point a) {
    return std::hypot(a.x, a.y);
}
// A zero vector has no direction, so it yields (1, 0) instead of dividing by zero. A limb or
// weapon of no length therefore points right.
Point unit(Point a) {
    const double l = length(a);
    return l > 0 ? scale(a, 1.0 / l) : Point{1, 0};
}

// With a skirt the thigh is bare skin and the whole shin takes the shoe colour, as a high boot;
// otherwise both parts are trousers. `shade` darkens the leg that is farther away.
void leg(Canvas& c, Point hip, Point knee, Point foot, const Look& look, double shade) {
    const Color upper = (look.skirt ? look.skin : look.bottom).scaled(shade);
    const Color lower = (look.skirt ? look.shoes : look.bottom).scaled(shade);
    c.stroke(hip, knee, look.limbWidth + 0.5, upper);
    c.stroke(knee, foot, look.limbWidth, lower);
    // Boots: the last few pixels of the shin and a toe pointing the way the figure faces.
    const Point ankle = add(foot, scale(unit({knee.x - foot.x, knee.y - foot.y}), 4));
    c.stroke(ankle, foot, look.limbWidth + 0.5, look.shoes.scaled(shade * 0.85));
    // The toe starts one pixel behind the foot and runs 5 wide, so a foot at x 108 covers 107 to
    // 111 and points right, the way the side view faces.
    c.fillRect(std::round(foot.x - 1), std::round(foot.y - 1), 5, 2,
               look.shoes.scaled(shade * 0.7));
}

void arm(Canvas& c, Point shoulder, Point elbow, Point hand, const Look& look, double shade) {
    c.stroke(shoulder, elbow, look.limbWidth, look.top.scaled(shade));
    c.stroke(elbow, hand, look.limbWidth - 0.5, look.top.scaled(shade));
    c.fillEllipse(hand.x, hand.y, 1.6, 1.6, look.skin.scaled(shade));
}

}  // namespace

// The order is the depth: hair and scarf tail, back limbs, coat, front leg, torso, head, front
// arm, weapon. Moving a call changes what covers what. For instance, the front arm comes after the
// head so that raised hands pass in front of the face.
void FigurePainter::side(Canvas& c, const Pose& p, const Look& look) {
    const Point neck = p[Pose::NECK];
    const Point hip = p[Pose::HIP];
    const Point shoulder = add(neck, {0, 2});
    const Point axis = unit({hip.x - neck.x, hip.y - neck.y});
    // A quarter turn of the torso's axis, used to give the torso its width even when the body
    // leans. For an upright body the axis is (0, 1) and this is (-1, 0), so a positive multiple
    // lands on the left of the canvas.
    const Point across = {-axis.y, axis.x};
    const double w = look.torsoWidth / 2;

    // Long hair and the scarf's tail fall behind everything else.
    if (look.hairStyle == Look::Hair::Long && look.headwear == Look::Headwear::None) {
        // The upper points follow the head and the lower ones the neck, so the hair bends with the
        // pose when the head leans.
        const Point h = p[Pose::HEAD];
        c.fillPolygon({{h.x - 2, h.y - 4},
                       {h.x - look.headRadius - 1, h.y},
                       {neck.x - 7, neck.y + 14},
                       {neck.x - 2, neck.y + 12},
                       {h.x + 1, h.y + 2}},
                      look.hair);
    }
    if (look.scarf) {
        c.fillPolygon({{neck.x - 1, neck.y},
                       {neck.x - 10, neck.y + 3},
                       {neck.x - 12, neck.y + 7},
                       {neck.x - 7, neck.y + 5},
                       {neck.x + 1, neck.y + 3}},
                      look.accent.scaled(0.8));
    }
    // The far arm and leg are darkened to 0.65 and 0.7 so they read as being behind the body. The
    // two legs also start 2 pixels apart, one on either side of the hip joint.
    arm(c, shoulder, p[Pose::ELBOW_BACK], p[Pose::HAND_BACK], look, 0.65);
    leg(c, add(hip, {-1, 0}), p[Pose::KNEE_BACK], p[Pose::FOOT_BACK], look, 0.7);
    // The coat lies between the two legs: it is painted over the back one, and the front one is
    // painted over it.
    if (look.longCoat) {
        const Point knee = p[Pose::KNEE_BACK];
        c.fillPolygon({add(neck, scale(across, w)),
                       add(neck, scale(across, -w)),
                       {hip.x - w - 3, hip.y},
                       {std::min(knee.x, hip.x) - 8, knee.y + 6},
                       {std::max(p[Pose::KNEE_FRONT].x, hip.x) + 4, p[Pose::KNEE_FRONT].y + 4},
                       {hip.x + w, hip.y}},
                      look.top.scaled(0.8));
    }
    leg(c, add(hip, {1, 0}), p[Pose::KNEE_FRONT], p[Pose::FOOT_FRONT], look, 1.0);
    // The torso narrows by one pixel a side towards the hip: a width of 8 gives 8 pixels at the
    // neck and 6 at the hip.
    c.fillPolygon({add(neck, scale(across, w)), add(neck, scale(across, -w)),
                   add(hip, scale(across, -(w - 1))), add(hip, scale(across, w - 1))},
                  look.top);
    // A darker band on the back half of the torso gives it volume.
    c.fillPolygon({add(neck, scale(across, -w)), add(neck, scale(across, -w + 3)),
                   add(hip, scale(across, -(w - 1) + 3)), add(hip, scale(across, -(w - 1)))},
                  look.top.scaled(0.75));
    if (look.skirt) {
        // The skirt keeps level with the canvas rather than tilting with the torso. It covers the
        // tops of both legs and flares by 3 pixels a side, from 8 to 14 for a torso 8 wide.
        c.fillPolygon({{hip.x - w, hip.y - 3},
                       {hip.x + w, hip.y - 3},
                       {hip.x + w + 3, hip.y + 6},
                       {hip.x - w - 3, hip.y + 6}},
                      look.bottom);
    } else {
        c.fillEllipse(hip.x, hip.y, w, 3, look.bottom);
    }
    if (look.scarf) {
        c.fillEllipse(neck.x, neck.y + 1, 4, 2.5, look.accent);
    }
    sideHead(c, p, look);
    arm(c, shoulder, p[Pose::ELBOW_FRONT], p[Pose::HAND_FRONT], look, 1.0);
    weapon(c, p, look);
}

// The skin disc goes first and the rest is laid over it, with sizes given relative to the head's
// radius. A hood or a helmet returns early, so hair style, eye and sunglasses have no effect with
// either of them.
void FigurePainter::sideHead(Canvas& c, const Pose& p, const Look& look) {
    const Point h = p[Pose::HEAD];
    const double r = look.headRadius;
    c.fillEllipse(h.x, h.y, r, r, look.skin);
    switch (look.headwear) {
        case Look::Headwear::Hood:
            // A deep hood: a peak falling back, the opening in shadow, the mask inside it.
            c.fillPolygon({{h.x - r, h.y - r}, {h.x - r - 6, h.y - r + 5}, {h.x - r - 2, h.y}},
                          look.top.scaled(0.85));
            c.fillEllipse(h.x - 1, h.y - 1, r + 2, r + 2, look.top);
            c.fillPolygon({{h.x - r - 2, h.y},
                           {h.x + 1, h.y + r},
                           {h.x - 2, h.y + r + 3},
                           {h.x - r - 2, h.y + r + 2}},
                          look.top.scaled(0.85));
            // Two nested ellipses, both pushed to the right: the dark one is the shadow inside the
            // hood, and the smaller one on top is the mask or the bare face. Without a mask the
            // face gets no features.
            c.fillEllipse(h.x + 2.5, h.y + 0.5, r - 1, r - 0.5, look.top.scaled(0.45));
            c.fillEllipse(h.x + 3, h.y + 0.5, r - 2.5, r - 1.5,
                          look.mask ? palette::PALE : look.skin);
            if (look.mask) {
                c.fillRect(std::round(h.x + 3), std::round(h.y - 1), 3, 1, palette::RED);
                c.fillRect(std::round(h.x + 3), std::round(h.y + 3), 3, 1, palette::INK);
            }
            return;
        case Look::Headwear::Helmet:
            c.fillEllipse(h.x, h.y - 1, r + 1.5, r + 1, look.accent.scaled(0.6));
            c.fillRect(std::round(h.x - r - 1), std::round(h.y), r + 2, r,
                       look.accent.scaled(0.45));
            // Starts at the middle of the head and runs a little past its front edge, painted
            // after the shell and the lower guard so that it covers both.
            c.fillRect(std::round(h.x), std::round(h.y - 2), r + 2, 3, palette::RED);
            c.fillRect(std::round(h.x + 2), std::round(h.y - 2), 2, 1, palette::PINK);
            c.fillRect(std::round(h.x - 2), std::round(h.y - r - 1), 3, 2, look.accent);
            return;
        case Look::Headwear::None:
            break;
    }
    switch (look.hairStyle) {
        case Look::Hair::Long:
        case Look::Hair::Ponytail:
            // The hair covers the head, then a smaller face is laid back on, shifted forwards and
            // down. What stays visible is hair over the crown and the back of the head. The other
            // hair styles work the same way with other sizes.
            c.fillEllipse(h.x - 1.5, h.y - 1.5, r + 0.5, r, look.hair);
            c.fillEllipse(h.x + 2, h.y + 1.5, r - 2, r - 2, look.skin);
            c.fillPolygon({{h.x + 1, h.y - r}, {h.x + r + 1, h.y - 2}, {h.x + 3, h.y - 1}},
                          look.hair);
            if (look.hairStyle == Look::Hair::Ponytail) {
                c.stroke({h.x - r, h.y - 3}, {h.x - r - 6, h.y + 8}, 3.5, look.hair);
                // The tie comes after the tail and covers the spot where it leaves the head.
                c.fillRect(std::round(h.x - r - 1), std::round(h.y - 4), 2, 2, look.accent);
            }
            break;
        case Look::Hair::Buzz:
            c.fillEllipse(h.x - 1, h.y - 2.5, r, r - 1.5, look.hair);
            c.fillEllipse(h.x + 1.5, h.y + 1, r - 1.5, r - 1.5, look.skin);
            break;
        case Look::Hair::Pompadour:
            c.fillEllipse(h.x - 1, h.y - 2, r, r - 1, look.hair);
            c.fillEllipse(h.x + 2, h.y + 1.5, r - 2, r - 2, look.skin);
            c.fillEllipse(h.x + 3, h.y - r + 0.5, 4, 2.5, look.hair);
            break;
        case Look::Hair::None:
            break;
    }
    // Eye, and glasses over it.
    c.fillRect(std::round(h.x + r - 3), std::round(h.y), 1, 2, palette::INK);
    if (look.sunglasses) {
        c.fillRect(std::round(h.x + 1), std::round(h.y - 1), r, 2, palette::INK);
        c.set(static_cast<int>(std::round(h.x + r - 1)), static_cast<int>(std::round(h.y - 1)),
              palette::CYAN);
    }
}

// WEAPON_TIP is an offset from the front hand, not a place on the canvas: a hand at (108, 50) with
// a tip of (16, -17) puts the point at (124, 33). Moving the hand thus carries the weapon along.
// Grips start a few pixels behind the hand, on the negative side of `dir`. A weapon kind without a
// case draws nothing.
void FigurePainter::weapon(Canvas& c, const Pose& p, const Look& look) {
    const Point hand = p[Pose::HAND_FRONT];
    const Point reach = p[Pose::WEAPON_TIP];
    const Point dir = unit(reach);
    const Point tip = add(hand, reach);
    switch (look.weapon) {
        case Look::Weapon::Sword: {
            c.stroke(add(hand, scale(dir, -4)), add(hand, scale(dir, 1)), 2, palette::RED);
            const Point guard = add(hand, scale(dir, 2));
            const Point across = {-dir.y * 2.5, dir.x * 2.5};
            c.stroke(add(guard, across), add(guard, scale(across, -1)), 1.5, palette::AMBER);
            c.stroke(add(hand, scale(dir, 3)), tip, 2, STEEL_DARK);
            // A one-pixel light line over the darker, thicker blade makes it gleam. It must follow
            // the stroke or it would be covered.
            c.line(static_cast<int>(std::round(hand.x + dir.x * 3)),
                   static_cast<int>(std::round(hand.y + dir.y * 3)),
                   static_cast<int>(std::round(tip.x)), static_cast<int>(std::round(tip.y)), STEEL);
            break;
        }
        case Look::Weapon::Knife:
            c.stroke(add(hand, scale(dir, -2)), add(hand, scale(dir, 1)), 2, palette::INK);
            c.stroke(add(hand, scale(dir, 2)), tip, 1.5, STEEL);
            break;
        case Look::Weapon::Bat:
            c.stroke(add(hand, scale(dir, -3)), add(hand, scale(reach, 0.5)), 2.5,
                     WOOD.scaled(0.8));
            // Starts at 0.45 of the length although the handle runs to 0.5, so the overlap leaves
            // no gap where the thickness changes.
            c.stroke(add(hand, scale(reach, 0.45)), tip, 4, WOOD);
            break;
        case Look::Weapon::Chain: {
            // Links along a sagging curve from the hand to the tip, light and dark in turn.
            const Point mid = add(add(hand, scale(reach, 0.5)), {0, 6 - std::abs(reach.y) * 0.2});
            // Roughly one link for each 1.5 pixels: a reach of 24 gives 16 + 2 = 18 steps. The
            // added 2 also keeps the divisor above zero when the reach is zero. `mid` is the
            // control point of a quadratic curve, so a level chain with its control point 6 pixels
            // down sags by 3 in the middle.
            const int links = static_cast<int>(length(reach) / 1.5) + 2;
            for (int i = 0; i <= links; ++i) {
                const double t = static_cast<double>(i) / links;
                const double x =
                    (1 - t) * (1 - t) * hand.x + 2 * (1 - t) * t * mid.x + t * t * tip.x;
                const double y =
                    (1 - t) * (1 - t) * hand.y + 2 * (1 - t) * t * mid.y + t * t * tip.y;
                c.fillRect(std::round(x), std::round(y), 2, 2, i % 2 == 0 ? CHAIN : CHAIN_DARK);
            }
            c.fillEllipse(tip.x, tip.y, 1.8, 1.8, CHAIN);
            break;
        }
        case Look::Weapon::Spear: {
            // The shaft runs 22 pixels behind the hand. The steel head starts 2 pixels short of
            // the tip and ends 6 beyond it, so the spear reaches farther than WEAPON_TIP says.
            c.stroke(add(hand, scale(dir, -22)), tip, 2, WOOD.scaled(0.6));
            const Point across = {-dir.y * 2.5, dir.x * 2.5};
            const Point base = add(tip, scale(dir, -2));
            c.fillPolygon(
                {add(tip, scale(dir, 6)), add(base, across), add(base, scale(across, -1))}, STEEL);
            c.stroke(add(base, across), add(base, scale(across, -1)), 1, palette::RED);
            break;
        }
    }
}

// Heights are stacked up from the feet: with `footY` at 86 the hips are at 59, the shoulders at 42
// and the head at 34. `bob` enters at the shoulders, so it moves the upper body while hips and
// legs stay put. `sway` shifts just the lower ends of hair and scarf, which keeps them attached at
// the top.
void FigurePainter::front(Canvas& c, const Front& f, const Look& look) {
    const double hipY = f.footY - 27;
    const double shoulderY = hipY - 17 + f.bob;
    const double headY = shoulderY - 8;
    const double r = look.headRadius;
    const double cx = f.cx;

    // Hair that hangs behind the back.
    c.fillPolygon({{cx - r - 1, headY},
                   {cx + r + 1, headY},
                   {cx + r + 2 + f.sway, shoulderY + 14},
                   {cx - r - 2 + f.sway, shoulderY + 14}},
                  look.hair.scaled(0.8));
    // Legs, each lifted in turn as she walks towards the viewer.
    for (int side : {-1, 1}) {
        // Side -1 is the left of the canvas. With `footY` 86, `liftL` 0 and `liftR` 4, the right
        // knee rises from 72 to 68 and its foot to 82, while the left foot goes down to 87. With
        // both feet down neither is shifted.
        const double lift = side < 0 ? f.liftL : f.liftR;
        // A lifted leg bends at the knee; the planted one reaches a pixel nearer the viewer.
        const double plant = lift == 0 && (f.liftL + f.liftR) > 0 ? 1 : 0;
        const Point hip = {cx + side * 3, hipY};
        const Point knee = {cx + side * 3.5, hipY + 13 - lift};
        const Point foot = {cx + side * 3.5, f.footY - lift + plant};
        c.stroke(hip, knee, look.limbWidth + 0.5, look.skin);
        c.stroke(knee, foot, look.limbWidth + 0.5, look.shoes);
        c.fillRect(std::round(foot.x - 2), std::round(foot.y - 1), 4, 2, look.shoes.scaled(0.6));
        c.fillRect(std::round(knee.x - 2), std::round(knee.y - 1), 4, 1, look.accent.scaled(0.9));
    }
    // Arms swing opposite to the legs.
    for (int side : {-1, 1}) {
        // The sign flips with the side, so one arm drops as the other rises. A swing of 1 moves
        // the right hand 3 pixels down and the left one 3 up, and both come in by half a pixel.
        const double swing = side * f.swing;
        const Point shoulder = {cx + side * 6.5, shoulderY + 1};
        const Point elbow = {cx + side * 8, shoulderY + 8 + swing};
        const Point hand = {cx + side * (8.5 - std::abs(swing) * 0.5), shoulderY + 15 + swing * 3};
        c.stroke(shoulder, elbow, look.limbWidth, look.top.scaled(0.75));
        c.stroke(elbow, hand, look.limbWidth - 0.5, look.top.scaled(0.75));
        c.fillEllipse(hand.x, hand.y + 1, 1.6, 1.6, look.skin);
    }
    // Jacket over the torso, skirt below it.
    c.fillPolygon(
        {{cx - 6.5, shoulderY}, {cx + 6.5, shoulderY}, {cx + 4.5, hipY - 3}, {cx - 4.5, hipY - 3}},
        look.top);
    // Starts one pixel above the jacket's hem, so no gap opens between the two.
    c.fillPolygon({{cx - 5, hipY - 4}, {cx + 5, hipY - 4}, {cx + 7, hipY + 5}, {cx - 7, hipY + 5}},
                  look.bottom);
    if (f.fromBehind) {
        // The sheathed sword across her back.
        c.stroke({cx + 9, shoulderY - 6}, {cx - 6, hipY + 2}, 2, palette::INK);
        // The hilt is painted over the upper end of the sheath. The hair that follows falls over
        // both the sheath and the back.
        c.stroke({cx + 9, shoulderY - 6}, {cx + 6, shoulderY - 2}, 2, palette::RED);
        c.fillPolygon({{cx - r - 1, headY},
                       {cx + r + 1, headY},
                       {cx + r + 1 + f.sway, shoulderY + 16},
                       {cx + f.sway, shoulderY + 19},
                       {cx - r - 1 + f.sway, shoulderY + 16}},
                      look.hair);
    } else {
        c.fillRect(std::round(cx - 1), std::round(shoulderY), 2, 8, look.accent.scaled(0.7));
        c.stroke({cx + 9, shoulderY - 8}, {cx + 6, shoulderY - 3}, 2, palette::RED);
    }
    if (look.scarf) {
        c.fillRect(std::round(cx - 4), std::round(shoulderY - 2), 8, 3, look.accent);
        c.fillPolygon({{cx + 2, shoulderY},
                       {cx + 5, shoulderY},
                       {cx + 6 + f.sway * 2, shoulderY + 9},
                       {cx + 3 + f.sway * 2, shoulderY + 9}},
                      look.accent.scaled(0.85));
    }
    // Head.
    c.fillEllipse(cx, headY, r, r, look.skin);
    // The hair first covers most of the head. From behind, a second ellipse covers the rest and
    // the method ends there, without a face. From the front, a smaller face is laid back on, a
    // little lower.
    c.fillEllipse(cx, headY - 1.5, r + 0.5, r - 0.5, look.hair);
    if (f.fromBehind) {
        c.fillEllipse(cx, headY + 0.5, r + 0.5, r, look.hair);
        return;
    }
    c.fillEllipse(cx, headY + 1.5, r - 1, r - 1.5, look.skin);
    // Bangs with a parting, and the side locks framing the face.
    c.fillPolygon({{cx - r, headY - 1},
                   {cx - 1, headY - 4},
                   {cx - 2, headY},
                   {cx + 1, headY - 3},
                   {cx + r, headY},
                   {cx + r, headY - 5},
                   {cx - r, headY - 5}},
                  look.hair);
    c.fillRect(std::round(cx - r - 0.5), std::round(headY - 2), 2, r + 5, look.hair);
    c.fillRect(std::round(cx + r - 1.5), std::round(headY - 2), 2, r + 5, look.hair);
    for (int side : {-1, 1}) {
        // Rounding a half goes away from zero, so for `cx` 96 the sides give 94 and 99. Taking one
        // off the left makes it 93, and both eyes are then 3 pixels from the mouth at 96.
        const int ex = static_cast<int>(std::round(cx + side * 2.5)) - (side < 0 ? 1 : 0);
        const int ey = static_cast<int>(std::round(headY + 1));
        c.set(ex, ey, palette::INK);
        c.set(ex, ey + 1, palette::DARK_RED);
    }
    c.set(static_cast<int>(std::round(cx)), static_cast<int>(std::round(headY + 4)),
          look.skin.scaled(0.7));
}

// Lights the two sides first and then draws the outline round the lit figure. Anything painted
// after this call gets neither.
void FigurePainter::finish(Canvas& c, Color rimLeft, Color rimRight) {
    c.rimLight(-1, 0, rimLeft, 0.55);
    c.rimLight(1, 0, rimRight, 0.55);
    c.outline(palette::INK);
}

// Sweeps from `from` to `to` in radians. As y grows downwards, a rising angle turns clockwise on
// the canvas. The order of the angles matters: the arc is faint at `from` and brightest at `to`.
void FigurePainter::slash(Canvas& c, Point centre, double radius, double from, double to,
                          Color tint) {
    // Angle times radius is the arc's length in pixels, so there is about one step for each pixel:
    // 0.9 radians at radius 24 gives 21 + 1 = 22. The added 1 avoids a division by zero when the
    // angles are equal.
    const int steps = static_cast<int>(std::abs(to - from) * radius) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = from + (to - from) * t;
        // Thick and bright where the blade is now, thin and faint where it was.
        const double width = 1 + 3 * t;
        // Thickness grows inwards, from 1 pixel to 4, so the outer edge stays on the radius.
        // Half-pixel steps help close the holes that rounding would leave on slanted parts. The
        // outermost pixel is white and the rest takes the tint.
        for (double d = 0; d < width; d += 0.5) {
            const double rr = radius - d;
            c.blend(static_cast<int>(std::round(centre.x + std::cos(a) * rr)),
                    static_cast<int>(std::round(centre.y + std::sin(a) * rr)),
                    d < 1 ? palette::WHITE : tint, 0.35 + 0.6 * t);
        }
    }
}

}  // namespace assetgen
