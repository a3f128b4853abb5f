#pragma once

#include <cstdint>

#include "tests/game/memory_assets.hpp"

namespace game::testing {

// The heroine's strip at its real size (41 frames of 192 × 96), her 100 × 100 face and, unless
// left out, a tag file laid out like the shipped one ("down" 13 frames, 6 frames per second).
void addHeroine(MemoryAssets& content, bool withTagFile = true);

// Enemy kind `kind`: a strip of `frames` frames of 192 × 96 and a tag file whose "attack"
// runs 8–13 and "down" 14–21.
void addEnemy(MemoryAssets& content, int kind, int frames = 22);

// The four pictures of the street background at their real sizes, opaque: every pixel of the
// street tile's row r is 0x40 red with r in green (high byte) and blue (low byte), so a probe
// tells which row is on screen; the idle picture and the backdrops are solid colours.
inline constexpr std::uint32_t IDLE_PICTURE_COLOR = 0x0000AA;
inline constexpr std::uint32_t BATTLE_PICTURE_COLORS[2] = {0x00AA00, 0xAA00AA};
void addBackgrounds(MemoryAssets& content);

// The room's background, its 37-frame strip and the six item pictures at their real sizes, all
// transparent.
void addRoom(MemoryAssets& content);

// Every sound of the game, as placeholders: the recording sound engine only looks them up.
void addSounds(MemoryAssets& content);

// The shop's background and its keeper's face at their real sizes, transparent.
void addShop(MemoryAssets& content);

}  // namespace game::testing
