#include "host/xinput_key_age_source.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "host/display_loss.hpp"

namespace host {

xinput_key_age_source::xinput_key_age_source(const std::string& display_name) {
    display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        throw std::runtime_error("the X display \"" + display_name + "\" cannot be opened");
    }
    display_loss::watch_connection(display);
    int first_event = 0;
    int first_error = 0;
    // 2.2: raw events reach us while another client (a VM, a password prompt) grabs the keyboard.
    int major = 2;
    minor_version = 2;
    if (!XQueryExtension(display, "XInputExtension", &xi_opcode, &first_event, &first_error) ||
        XIQueryVersion(display, &major, &minor_version) != Success) {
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
    key_ages ages = times.ages(key_event_times::now_ns());
    // Raw events carry no auto-repeats: a key that is still down counts as just pressed.
    if (keys_down.load() > 0) {
        ages.key_down = 0.0;
    }
    return ages;
}

void xinput_key_age_source::take_pending_events() {
    if (!connected) {
        return;
    }
    take_events();
    confirm_keys_down();
}

void xinput_key_age_source::take_events() {
    // One look at the socket (and at what Xlib already read while waiting for a reply); Xlib is
    // asked only when something has come.
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    if (XEventsQueued(display, QueuedAlready) == 0 && ::poll(&socket, 1, 0) <= 0) {
        return;
    }
    if ((socket.revents & (POLLERR | POLLHUP)) != 0) {
        connected = false;
        return;
    }
    const std::int64_t now = key_event_times::now_ns();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode) {
            continue;
        }
        // Only the event type is looked at: which key it was is never read.
        if (cookie->evtype == XI_RawKeyPress) {
            times.press(now);
            keys_down.fetch_add(1);
        } else if (cookie->evtype == XI_RawKeyRelease) {
            times.release(now);
            // A key already down when we started is released without a press we saw.
            if (keys_down.load() > 0) {
                keys_down.fetch_sub(1);
            }
        }
    }
}

void xinput_key_age_source::confirm_keys_down() {
    if (!connected || keys_down.load() == 0) {
        return;
    }
    const std::int64_t now = key_event_times::now_ns();
    if (now - last_keymap_check < KEYMAP_CHECK_NS) {
        return;
    }
    last_keymap_check = now;
    // A release lost on the way (a device gone while a key was down) must not keep her walking:
    // the server's key map says whether any key at all is still down.
    std::array<char, 32> keymap{};
    XQueryKeymap(display, keymap.data());
    const bool any_down =
        std::any_of(keymap.begin(), keymap.end(), [](char bits) { return bits != 0; });
    if (!any_down) {
        keys_down.store(0);
    }
}

}  // namespace host
