#pragma once

struct SDL_Window;

namespace host {

// Hands the pointer to the window manager so that it moves the window until the button is
// released. One implementation per platform (window_drag_x11.cpp, window_drag_macos.mm).
void start_window_drag(SDL_Window* window);

}  // namespace host
