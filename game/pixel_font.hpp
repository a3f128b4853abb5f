#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/text_style.hpp"

namespace game {

// The game's pixel face: packed with the content, registered by start-up under its family name
// before anything with text is shown.
inline constexpr const char* PIXEL_FONT_FAMILY = "Press Start 2P";
inline constexpr const char* PIXEL_FONT_PATH = "./assets/fonts/PressStart2P.woff2";

// Text in the pixel face at `size` in `color`; a monospace face stands in should it be missing.
inline engine::TextStyle pixelText(double size, std::uint32_t color = 0xFFFFFF) {
    return {.fontFamily = std::string(PIXEL_FONT_FAMILY) + ", monospace",
            .fontSize = size,
            .fill = color};
}

}  // namespace game
