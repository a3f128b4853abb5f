#pragma once

#include <cstdint>
#include <string>

namespace host {

// The game's name for an SDL key code: "ArrowLeft", " ", "a", "Enter"; empty for keys the
// game has no name for.
std::string key_name(std::int32_t sdl_keycode);

}  // namespace host
