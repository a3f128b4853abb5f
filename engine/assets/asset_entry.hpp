#pragma once

#include <cstdint>

namespace engine {

// One file of the embedded content, laid out exactly as the asset packer writes its table.
struct AssetEntry {
    const char* path;  // "/" + path inside the content tree, e.g. "/assets/sound/rain.mp3"
    std::uint64_t pathLength;
    const std::uint8_t* compressed;  // Brotli stream
    std::uint64_t compressedSize;
    std::uint64_t size;  // bytes once decompressed
};

}  // namespace engine
