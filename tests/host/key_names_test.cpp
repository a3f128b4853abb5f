/*
 * Checks the translation from SDL key codes to the key names the game uses.
 */
#include "host/key_names.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(KeyNamesTest, KeysAreNamedAsTheGameKnowsThem) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    // Both Enter keys share one name, letters stay lower case, and keys without a name here, such
    // as Shift and F1, give an empty string instead of an error.
    for (const Case& c :
         {Case{SDLK_LEFT, "ArrowLeft"}, Case{SDLK_RIGHT, "ArrowRight"}, Case{SDLK_UP, "ArrowUp"},
          Case{SDLK_DOWN, "ArrowDown"}, Case{SDLK_SPACE, " "}, Case{SDLK_RETURN, "Enter"},
          Case{SDLK_KP_ENTER, "Enter"}, Case{SDLK_ESCAPE, "Escape"}, Case{SDLK_a, "a"},
          Case{SDLK_z, "z"}, Case{SDLK_7, "7"}, Case{SDLK_SLASH, "/"}, Case{SDLK_LSHIFT, ""},
          Case{SDLK_F1, ""}}) {
        EXPECT_EQ(key_name(c.key), c.name) << "SDL key " << c.key;
    }
}

}  // namespace
}  // namespace host
