#include "tools/assetgen/rain_synth.hpp"

namespace assetgen {

Sound RainSynth::street() {
    return Sound(19.1);
}
Sound RainSynth::idle() {
    return Sound(18.1);
}
Sound RainSynth::roof() {
    return Sound(10.1);
}
Sound RainSynth::room() {
    return Sound(30.1);
}

}  // namespace assetgen
