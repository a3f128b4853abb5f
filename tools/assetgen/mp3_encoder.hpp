#pragma once

#include <filesystem>

#include "tools/assetgen/sound.hpp"

namespace assetgen {

// Encodes a sound as MPEG-1 Layer III, 48 kHz joint stereo at a constant bit rate, with the
// encoder's gapless header (delay and padding) so that decoders that honour it give back exactly
// the synthesised samples and loops meet without a gap.
class Mp3Encoder {
public:
    static void write(const Sound& sound, int kbps, const std::filesystem::path& path);
};

}  // namespace assetgen
