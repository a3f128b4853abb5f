#pragma once

#include "engine/scene/surface_size.hpp"

namespace engine::testing {

// The size the scene tests draw at: the game's, so that the probes read like its layouts.
inline constexpr SurfaceSize TEST_SURFACE{240, 192};

}  // namespace engine::testing
