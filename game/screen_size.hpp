#pragma once

#include "engine/scene/surface_size.hpp"

namespace game {

// The game's picture, in its own pixels: the renderer draws it this size and the window shows
// it enlarged by a whole factor. Every layout of the game is made for it.
inline constexpr engine::SurfaceSize SCREEN_SIZE{240, 192};

}  // namespace game
