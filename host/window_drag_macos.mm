#import <AppKit/AppKit.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include "host/window_drag.hpp"

namespace host {

// Lets AppKit move the window with the mouse-down event that is being handled, as a title
// bar would; AppKit keeps the press's point under the pointer and sends the release on.
void start_window_drag(SDL_Window* window, int, int) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_COCOA) {
        return;
    }
    NSEvent* press = [NSApp currentEvent];
    if (press != nil && press.type == NSEventTypeLeftMouseDown) {
        [info.info.cocoa.window performWindowDragWithEvent:press];
    }
}

}  // namespace host
