/*
 * Maps SDL key codes to names, special keys through a table and printable ASCII by its own code.
 */
#include "host/key_names.hpp"

#include <SDL_keycode.h>

namespace host {

std::string key_name(std::int32_t sdl_keycode) {
    switch (sdl_keycode) {
        case SDLK_LEFT:
            return "ArrowLeft";
        case SDLK_RIGHT:
            return "ArrowRight";
        case SDLK_UP:
            return "ArrowUp";
        case SDLK_DOWN:
            return "ArrowDown";
        case SDLK_SPACE:
            return " ";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Enter";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_DELETE:
            return "Delete";
        default:
            break;
    }
    // Printable keys are named by the character they type without modifiers.
    if (sdl_keycode > SDLK_SPACE && sdl_keycode < SDLK_DELETE) {
        // Codes 33 to 126 equal their ASCII characters, so 97 gives "a", with Shift held too. The
        // range check keeps larger codes, such as those of function keys, from being cut down to a
        // wrong character.
        return std::string(1, static_cast<char>(sdl_keycode));
    }
    return {};
}

}  // namespace host
