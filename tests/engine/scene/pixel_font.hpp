#pragma once

namespace engine::testing {

// Registers the game's pixel face, read from the source tree's assets ($KORVAN_SOURCE_DIR, or
// the tree this was built from), with the shared font
// library under "Press Start 2P" (once per process).
void registerPixelFont();

}  // namespace engine::testing
