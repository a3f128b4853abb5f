/*
 * Talks to the X11 window manager directly about one SDL window: it edits the size hints, reads
 * back the window's state list, or sends a request to change it. Each function first gets the X11
 * handles through x11_window_of and does nothing, or answers none, when the window is not on X11.
 * Nothing is remembered between calls.
 */
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "host/window_manager.hpp"
#include "host/x11_window.hpp"

namespace host {

namespace {

constexpr long NET_WM_STATE_REMOVE = 0;
constexpr long NET_WM_STATE_ADD = 1;
// _NET_WM_STATE holds a handful of atoms; more than this is not a state list.
constexpr long MOST_STATES = 64;

}  // namespace

void leave_placement_to_window_manager(SDL_Window* window) {
    const auto x11 = x11_window_of(window);
    if (!x11) {
        return;
    }
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    if (hints != nullptr && XGetWMNormalHints(x11->display, x11->window, hints, &supplied)) {
        // Setting the hints replaces the whole property, so they are read first and only the two
        // position flags are cleared; size limits and other hints survive.
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(x11->display, x11->window, hints);
        XFlush(x11->display);
    }
    XFree(hints);
}

std::optional<bool> kept_above(SDL_Window* window) {
    const auto x11 = x11_window_of(window);
    if (!x11) {
        return std::nullopt;
    }
    const Atom state = XInternAtom(x11->display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(x11->display, "_NET_WM_STATE_ABOVE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 64 atoms are read. A window without the property
    // still gives Success, with type None, and the answer is false rather than none.
    if (XGetWindowProperty(x11->display, x11->window, state, 0, MOST_STATES, False, XA_ATOM, &type,
                           &format, &count, &left, &data) != Success) {
        return std::nullopt;
    }
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        // Xlib hands back format 32 items as longs, even where a long has 64 bits, so the data is
        // read as Atom and not as a 32-bit type.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = atoms[i] == above;
        }
    }
    XFree(data);
    return found;
}

void ask_to_keep_above(SDL_Window* window, bool on_top) {
    const auto x11 = x11_window_of(window);
    if (!x11) {
        return;
    }
    const Atom above = XInternAtom(x11->display, "_NET_WM_STATE_ABOVE", False);
    // The message has room for two states; the 0 after the atom says there is no second one.
    tell_window_manager(*x11, "_NET_WM_STATE",
                        {on_top ? NET_WM_STATE_ADD : NET_WM_STATE_REMOVE, static_cast<long>(above),
                         0, SOURCE_NORMAL_APPLICATION, 0});
}

}  // namespace host
