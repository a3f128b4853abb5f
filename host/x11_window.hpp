#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <array>
#include <optional>

namespace host {

// The X11 side of an SDL window, for the requests SDL does not make itself.
struct x11_window {
    Display* display;
    ::Window window;
};

// None when the window is not on X11.
inline std::optional<x11_window> x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return x11_window{info.info.x11.display, info.info.x11.window};
}

// Sends the window manager the EWMH client message `name` about the window, as a normal
// application does.
inline void tell_window_manager(const x11_window& target, const char* name,
                                const std::array<long, 5>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target.window;
    event.xclient.message_type = XInternAtom(target.display, name, False);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(target.display, DefaultRootWindow(target.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(target.display);
}

// The source field of EWMH client messages: a normal application.
inline constexpr long SOURCE_NORMAL_APPLICATION = 1;

}  // namespace host
