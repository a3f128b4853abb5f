/*
 * Defines the shared colours as compile-time constants, written as red, green and blue hex pairs;
 * drawing code uses them directly or derives shades with mix and scaled, so changing one value
 * also shifts the shades derived from it.
 */
#pragma once

#include "tools/assetgen/color.hpp"

// The limited palette every picture draws from: night grounds, wet greys and the neon accents.
namespace assetgen::palette {

inline constexpr Color INK = Color::hex(0x0B0714);
inline constexpr Color NIGHT = Color::hex(0x120E24);
inline constexpr Color DUSK = Color::hex(0x1E1838);
inline constexpr Color VIOLET = Color::hex(0x4A2F74);
inline constexpr Color ASPHALT = Color::hex(0x1A1B2A);
inline constexpr Color WET = Color::hex(0x2A2C40);
inline constexpr Color CONCRETE = Color::hex(0x3B3D52);
inline constexpr Color GREY = Color::hex(0x6B6C80);
inline constexpr Color PALE = Color::hex(0xB8B6C8);
inline constexpr Color WHITE = Color::hex(0xF4F0FF);
inline constexpr Color RED = Color::hex(0xFF0000);
inline constexpr Color DARK_RED = Color::hex(0x7A0A1E);
inline constexpr Color MAGENTA = Color::hex(0xFF2A9A);
inline constexpr Color PINK = Color::hex(0xFF8AC8);
// The computer screen in RoomArt::icon spells out this same value as a literal, so a change here
// does not reach it.
inline constexpr Color CYAN = Color::hex(0x2AF0FF);
inline constexpr Color AMBER = Color::hex(0xFFB020);
inline constexpr Color YELLOW = Color::hex(0xFFE866);
inline constexpr Color GREEN = Color::hex(0xAAFF00);
inline constexpr Color SKIN = Color::hex(0xF2C6A8);
inline constexpr Color RAIN = Color::hex(0xAADDFF);

}  // namespace assetgen::palette
