#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/pixel_area.hpp"

namespace engine {

// Where two pictures of the same size differ, as boxes of whole 8 × 8 tiles (cut at the
// pictures' edges): runs of changed tiles along each row of tiles, a run joined with the one
// right above it when both span the same columns. Both are rows of `width` ARGB32 pixels.
std::vector<PixelArea> changedTiles(const std::uint8_t* before, int beforeStride,
                                    const std::uint8_t* after, int afterStride, int width,
                                    int height);

}  // namespace engine
