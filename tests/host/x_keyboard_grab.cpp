/*
 * Opens its own X connection and takes the keyboard through it. The server drops a client's grab
 * when its connection closes, so the destructor needs no separate ungrab.
 */
#include "tests/host/x_keyboard_grab.hpp"

#include <X11/Xlib.h>

#include <stdexcept>

namespace host {

x_keyboard_grab::x_keyboard_grab(const std::string& display_name) {
    display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot open " + display_name);
    }
    if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) != GrabSuccess) {
        // No destructor runs after a constructor throws, so the connection is closed here.
        XCloseDisplay(display);
        throw std::runtime_error("the keyboard grab was refused");
    }
    XSync(display, False);
}

x_keyboard_grab::~x_keyboard_grab() {
    XCloseDisplay(display);
}

}  // namespace host
