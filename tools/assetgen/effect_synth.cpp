#include "tools/assetgen/effect_synth.hpp"

namespace assetgen {

Sound EffectSynth::typing() {
    return Sound(1.5);
}
Sound EffectSynth::swordSwing() {
    return Sound(0.3);
}
Sound EffectSynth::coinsGained() {
    return Sound(1.5);
}
Sound EffectSynth::coinsLost() {
    return Sound(1.2);
}
Sound EffectSynth::radioNoise() {
    return Sound(2.1);
}

}  // namespace assetgen
