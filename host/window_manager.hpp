#pragma once

#include <optional>

struct SDL_Window;

namespace host {

// What the window manager decides about the game window, asked of it directly: SDL only
// remembers what it asked for itself. One implementation per platform
// (window_manager_x11.cpp, window_manager_macos.cpp).

// Drops the position SDL gives a window it creates, so that the window manager places it.
// Called while the window is not yet shown.
void leave_placement_to_window_manager(SDL_Window* window);

// Whether the window manager keeps the window above the others (_NET_WM_STATE_ABOVE on X11);
// none where it cannot tell.
std::optional<bool> kept_above(SDL_Window* window);

// Asks the window manager to keep the window above the others or no longer, whatever SDL
// believes the window's state to be.
void ask_to_keep_above(SDL_Window* window, bool above);

}  // namespace host
