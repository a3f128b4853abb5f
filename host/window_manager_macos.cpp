#include "host/window_manager.hpp"

namespace host {

// AppKit places a window with no position given, and SDL's own always-on-top flag follows
// the window's level.
void leave_placement_to_window_manager(SDL_Window*) {}

std::optional<bool> kept_above(SDL_Window*) {
    return std::nullopt;
}

void ask_to_keep_above(SDL_Window*, bool) {}

}  // namespace host
