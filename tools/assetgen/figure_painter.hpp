#pragma once

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/look.hpp"
#include "tools/assetgen/pose.hpp"

namespace assetgen {

// Draws figures as pixel art: limbs as hard-edged strokes, then a dark outline and a rim of
// neon light so that they read over any ground.
class FigurePainter {
public:
    // A figure facing the viewer (or turned away from them).
    struct Front {
        double cx = 96;
        double footY = 86;
        double bob = 0;    // upper body up (negative) or down
        double liftL = 0;  // how far each foot is lifted off the ground
        double liftR = 0;
        double swing = 0;  // arm swing, -1 to 1
        double sway = 0;   // hair and scarf, -1 to 1
        bool fromBehind = false;
    };

    // Side view, facing right.
    static void side(Canvas& c, const Pose& p, const Look& look);
    static void front(Canvas& c, const Front& f, const Look& look);
    // Outline and rim light; call once the figure (and anything it holds) is drawn.
    static void finish(Canvas& c, Color rimLeft, Color rimRight);
    // The bright arc a blade leaves when it is swung about `centre`, between two angles.
    static void slash(Canvas& c, Point centre, double radius, double from, double to, Color tint);

private:
    static void weapon(Canvas& c, const Pose& p, const Look& look);
    static void sideHead(Canvas& c, const Pose& p, const Look& look);
};

}  // namespace assetgen
