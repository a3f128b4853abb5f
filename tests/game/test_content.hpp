#pragma once

#include "tests/game/memory_assets.hpp"

namespace game::testing {

// The heroine's strip at its real size (41 frames of 192 × 96) and, unless left out, a tag
// file laid out like the shipped one ("down" 13 frames, 6 frames per second).
void addHeroine(MemoryAssets& content, bool withTagFile = true);

// Enemy kind `kind`: a strip of `frames` frames of 192 × 96 and a tag file whose "attack"
// runs 8–13 and "down" 14–21.
void addEnemy(MemoryAssets& content, int kind, int frames = 22);

}  // namespace game::testing
