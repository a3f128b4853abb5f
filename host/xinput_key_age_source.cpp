#include "host/xinput_key_age_source.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "host/display_loss.hpp"

namespace host {

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double seconds_since(std::int64_t stamp, std::int64_t now) {
    if (stamp < 0) {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(now - stamp) / 1e9;
}

}  // namespace

xinput_key_age_source::xinput_key_age_source(const std::string& display_name) {
    display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        throw std::runtime_error("the X display \"" + display_name + "\" cannot be opened");
    }
    display_loss::watch_connection(display);
    int first_event = 0;
    int first_error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &xi_opcode, &first_event, &first_error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        throw std::runtime_error("the X server does not offer XInput 2");
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
}

xinput_key_age_source::~xinput_key_age_source() {
    XCloseDisplay(display);
}

key_ages xinput_key_age_source::ages() {
    const std::int64_t now = now_ns();
    return {seconds_since(last_press.load(), now), seconds_since(last_release.load(), now),
            std::numeric_limits<double>::infinity()};
}

void xinput_key_age_source::take_pending_events() {
    if (!connected) {
        return;
    }
    // One look at the socket; Xlib is asked only when something has come.
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    if (::poll(&socket, 1, 0) <= 0) {
        return;
    }
    if ((socket.revents & (POLLERR | POLLHUP)) != 0) {
        connected = false;
        return;
    }
    const std::int64_t now = now_ns();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode) {
            continue;
        }
        // Only the event type is looked at: which key it was is never read.
        if (cookie->evtype == XI_RawKeyPress) {
            last_press.store(now);
        } else if (cookie->evtype == XI_RawKeyRelease) {
            last_release.store(now);
        }
    }
}

}  // namespace host
