#include "tools/assetgen/music_synth.hpp"

#include <array>

namespace assetgen {

Sound MusicSynth::track(int number) {
    constexpr std::array<double, MusicSynth::TRACKS> LENGTHS = {233.6, 166.0, 198.4};
    return Sound(LENGTHS[static_cast<size_t>(number - 1)]);
}

}  // namespace assetgen
