#pragma once

#include "tools/assetgen/sound.hpp"

namespace assetgen {

// The one-shot effects: typing clicks, the sword stroke, coin chimes and radio tuning static.
class EffectSynth {
public:
    static Sound typing();
    static Sound swordSwing();
    static Sound coinsGained();
    static Sound coinsLost();
    static Sound radioNoise();
};

}  // namespace assetgen
