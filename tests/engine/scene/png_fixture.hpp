#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::testing {

// PNG bytes of a w × h picture whose pixel (x, y) is colour(x, y) as 0xAARRGGBB, straight
// (not premultiplied) alpha.
std::vector<std::byte> makePng(int width, int height,
                               const std::function<std::uint32_t(int, int)>& colour);

}  // namespace engine::testing
