#pragma once

namespace game {

// The game's pixel face: packed with the content, registered by start-up under its family name
// before anything with text is shown.
inline constexpr const char* PIXEL_FONT_FAMILY = "Press Start 2P";
inline constexpr const char* PIXEL_FONT_PATH = "./assets/fonts/PressStart2P.woff2";

}  // namespace game
