#pragma once

struct SDL_Window;

namespace host {

// Hands the pointer to the window manager so that it moves the window until the button is
// released, keeping the point of the press (`press_x`, `press_y`, in the window's pixels)
// under the pointer. Leaves the pointer state as after a release, since the release itself
// goes to the window manager: the next press is a press again. One implementation per
// platform (window_drag_x11.cpp, window_drag_macos.mm).
void start_window_drag(SDL_Window* window, int press_x, int press_y);

}  // namespace host
