#include "host/xinput_key_age_source.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <limits>
#include <stdexcept>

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
    if (::pipe(wake_pipe) != 0) {
        XCloseDisplay(display);
        throw std::runtime_error("cannot create the watcher's wake-up pipe");
    }
    // From here on only the watcher thread touches the display.
    watcher = std::thread([this] { watch(); });
}

xinput_key_age_source::~xinput_key_age_source() {
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &stop, 1);
    watcher.join();
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    XCloseDisplay(display);
}

key_ages xinput_key_age_source::ages() {
    const std::int64_t now = now_ns();
    return {seconds_since(last_press.load(), now), seconds_since(last_release.load(), now),
            std::numeric_limits<double>::infinity()};
}

void xinput_key_age_source::watch() {
    std::array<pollfd, 2> watched{
        {{ConnectionNumber(display), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}}};
    for (;;) {
        drain_events();
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            continue;  // interrupted by a signal
        }
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & (POLLERR | POLLHUP)) != 0) {
            return;  // the X server went away; the ages simply stop changing
        }
    }
}

void xinput_key_age_source::drain_events() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode) {
            continue;
        }
        // Only the event type is looked at: which key it was is never read.
        if (cookie->evtype == XI_RawKeyPress) {
            last_press.store(now_ns());
        } else if (cookie->evtype == XI_RawKeyRelease) {
            last_release.store(now_ns());
        }
    }
}

}  // namespace host
