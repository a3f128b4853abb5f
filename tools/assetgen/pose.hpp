#pragma once

#include <array>
#include <vector>

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// A figure's joints in frame pixels, seen from the side and facing right. Frames are made by
// blending key poses, so a whole animation is written as a handful of keys.
struct Pose {
    enum Joint {
        HEAD,
        NECK,
        HIP,
        ELBOW_BACK,
        HAND_BACK,
        ELBOW_FRONT,
        HAND_FRONT,
        KNEE_BACK,
        FOOT_BACK,
        KNEE_FRONT,
        FOOT_FRONT,
        WEAPON_TIP,  // where the weapon points, relative to the front hand
        JOINTS
    };

    std::array<Point, JOINTS> at{};

    Point& operator[](Joint j) { return at[j]; }
    const Point& operator[](Joint j) const { return at[j]; }

    Pose lerp(const Pose& other, double t) const;
    // Every joint moved by (dx, dy), e.g. a breath or a step's bob.
    Pose moved(double dx, double dy) const;
    // The upper body (head, neck, arms) moved by (dx, dy), the legs left standing.
    Pose upperMoved(double dx, double dy) const;

    // `frames` poses spread evenly over the keys, from the first key to the last.
    static std::vector<Pose> spread(const std::vector<Pose>& keys, int frames);
};

}  // namespace assetgen
