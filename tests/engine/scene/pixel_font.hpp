#pragma once

namespace engine::testing {

// Registers the game's pixel face, read from the source tree's assets, with the shared font
// library under "Press Start 2P" (once per process).
void registerPixelFont();

}  // namespace engine::testing
