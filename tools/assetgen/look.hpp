#pragma once

#include "tools/assetgen/color.hpp"

namespace assetgen {

// How a figure is dressed and armed; the painter draws any pose in any look.
struct Look {
    enum class Hair { Long, Ponytail, Buzz, Pompadour, None };
    enum class Headwear { None, Hood, Helmet };
    enum class Weapon { Sword, Knife, Bat, Chain, Spear };

    Color skin, hair, top, bottom, shoes, accent;
    Hair hairStyle = Hair::Long;
    Headwear headwear = Headwear::None;
    Weapon weapon = Weapon::Sword;
    double torsoWidth = 9;
    double limbWidth = 4;
    double headRadius = 6;
    bool skirt = false;
    bool longCoat = false;
    bool sunglasses = false;
    bool mask = false;
    bool scarf = false;
};

}  // namespace assetgen
