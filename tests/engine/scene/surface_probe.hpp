#pragma once

#include <cstdint>

#include "engine/render/renderer.hpp"

namespace engine::testing {

// Channels of a rendered pixel (premultiplied, over the black clear colour).
struct Rgb {
    int r, g, b;
};

inline Rgb rgbAt(const Renderer& renderer, int x, int y) {
    const std::uint32_t p = renderer.pixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// Anything but the black the surface is cleared to.
inline bool lit(const Renderer& renderer, int x, int y) {
    return (renderer.pixel(x, y) & 0xFFFFFF) != 0;
}

}  // namespace engine::testing
