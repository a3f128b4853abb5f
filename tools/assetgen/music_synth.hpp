#pragma once

#include "tools/assetgen/sound.hpp"

namespace assetgen {

// The radio's three lo-fi tracks, each a whole number of bars that loops seamlessly.
class MusicSynth {
public:
    static constexpr int TRACKS = 3;

    // Track 1 to 3.
    static Sound track(int number);
};

}  // namespace assetgen
