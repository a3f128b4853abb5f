#include "host/window_drag.hpp"
#include "host/x11_window.hpp"

namespace host {

namespace {

constexpr long NET_WM_MOVERESIZE_MOVE = 8;

// The window manager takes the release of the move: SDL would count the button as held and
// drop the next press as no change. A release of our own, queued as the X server's would be,
// tells it the button is up.
void queue_release(Display* display, ::Window window, ::Window root, int x, int y, int root_x,
                   int root_y) {
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = display;
    release.xbutton.window = window;
    release.xbutton.root = root;
    release.xbutton.time = CurrentTime;
    release.xbutton.x = x;
    release.xbutton.y = y;
    release.xbutton.x_root = root_x;
    release.xbutton.y_root = root_y;
    release.xbutton.state = Button1Mask;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    XPutBackEvent(display, &release);
}

}  // namespace

// Asks the window manager for an interactive move (the EWMH _NET_WM_MOVERESIZE message), as
// a title bar would. SDL holds an implicit pointer grab while a button is down; it is
// released first, or the window manager could not take the pointer.
void start_window_drag(SDL_Window* window, int press_x, int press_y) {
    const auto x11 = x11_window_of(window);
    if (!x11) {
        return;
    }
    Display* display = x11->display;
    const ::Window xwindow = x11->window;

    ::Window root = 0;
    ::Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, xwindow, &root, &child, &root_x, &root_y, &window_x, &window_y, &mask);
    // A click already released: the window manager would wait for a release that has come
    // and gone, and carry the window with the pointer until the next click.
    if ((mask & Button1Mask) == 0) {
        return;
    }
    // The move starts where the press was, not where the pointer is by now: the window
    // manager keeps that point under the pointer.
    XTranslateCoordinates(display, xwindow, root, press_x, press_y, &root_x, &root_y, &child);

    SDL_CaptureMouse(SDL_FALSE);
    XUngrabPointer(display, CurrentTime);

    tell_window_manager(
        *x11, "_NET_WM_MOVERESIZE",
        {root_x, root_y, NET_WM_MOVERESIZE_MOVE, Button1, SOURCE_NORMAL_APPLICATION});
    queue_release(display, xwindow, root, press_x, press_y, root_x, root_y);
}

}  // namespace host
