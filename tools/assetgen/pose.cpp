/*
 * Blends and shifts joint positions, each method returning a new pose and leaving its source
 * unchanged; spread builds an animation by calling lerp between neighbouring keys.
 */
#include "tools/assetgen/pose.hpp"

#include <algorithm>

namespace assetgen {

Pose Pose::lerp(const Pose& other, double t) const {
    Pose out;
    for (size_t j = 0; j < JOINTS; ++j) {
        out.at[j] = {at[j].x + (other.at[j].x - at[j].x) * t,
                     at[j].y + (other.at[j].y - at[j].y) * t};
    }
    return out;
}

Pose Pose::moved(double dx, double dy) const {
    Pose out = *this;
    // Stops before WEAPON_TIP, an offset from the hand that must not shift.
    for (size_t j = 0; j < WEAPON_TIP; ++j) {
        out.at[j].x += dx;
        out.at[j].y += dy;
    }
    return out;
}

Pose Pose::upperMoved(double dx, double dy) const {
    Pose out = *this;
    for (Joint j : {HEAD, NECK, ELBOW_BACK, HAND_BACK, ELBOW_FRONT, HAND_FRONT}) {
        out.at[j].x += dx;
        out.at[j].y += dy;
    }
    return out;
}

// Needs at least two keys.
std::vector<Pose> Pose::spread(const std::vector<Pose>& keys, int frames) {
    std::vector<Pose> out;
    for (int f = 0; f < frames; ++f) {
        const double pos = frames == 1
                               ? 0.0
                               : static_cast<double>(f) * static_cast<double>(keys.size() - 1) /
                                     static_cast<double>(frames - 1);
        // The last frame lands on the final key, which has no successor: with 3 keys pos is 2, so
        // k becomes 1 and t 1.
        const auto k = std::min(static_cast<size_t>(pos), keys.size() - 2);
        out.push_back(keys[k].lerp(keys[k + 1], pos - static_cast<double>(k)));
    }
    return out;
}

}  // namespace assetgen
