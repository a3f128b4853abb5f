/*
 * Estimates how long ago the user last gave input from a Wayland compositor's idle notices, over a
 * connection of its own. The constructor binds a seat and an idle protocol through on_global, then
 * asks for one notification. Its events arrive only while take_pending_events runs, which leads to
 * on_idle or on_resumed; these record the state that ages turns into seconds. Unless
 * take_pending_events is called regularly, ages works from old news.
 */
#include "host/wayland_idle_key_age_source.hpp"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>
#include <limits>
#include <stdexcept>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace host {

namespace {

// The age reported when no input is known of; infinity compares as older than any limit.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// libwayland calls plain functions, so this and the callbacks below pass each event to the object
// given as `self` when the listener was added.
void global_added(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version) {
    static_cast<wayland_idle_key_age_source*>(self)->on_global(registry, name, interface, version);
}

// Does nothing but must exist: libwayland aborts when an event meets a null listener entry.
void global_removed(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER{global_added, global_removed};

void ext_idled(void* self, ext_idle_notification_v1*) {
    static_cast<wayland_idle_key_age_source*>(self)->on_idle();
}

void ext_resumed(void* self, ext_idle_notification_v1*) {
    static_cast<wayland_idle_key_age_source*>(self)->on_resumed();
}

// The order is the protocol's: idled, then resumed. Both functions have the same type, so swapping
// them would compile and reverse the meaning. libwayland keeps the pointer without copying, hence
// a constant that lives as long as the program.
const ext_idle_notification_v1_listener EXT_LISTENER{ext_idled, ext_resumed};

void kde_idle(void* self, org_kde_kwin_idle_timeout*) {
    static_cast<wayland_idle_key_age_source*>(self)->on_idle();
}

void kde_resumed(void* self, org_kde_kwin_idle_timeout*) {
    static_cast<wayland_idle_key_age_source*>(self)->on_resumed();
}

const org_kde_kwin_idle_timeout_listener KDE_LISTENER{kde_idle, kde_resumed};

}  // namespace

wayland_idle_key_age_source::wayland_idle_key_age_source() {
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("the Wayland compositor cannot be reached");
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, this);
    // The compositor announces its globals during this round trip, so on_global has filled in the
    // seat and the idle managers by the time they are tested.
    if (wl_display_roundtrip(display) < 0 || seat == nullptr ||
        (notifier == nullptr && kde_idle == nullptr)) {
        // A constructor that throws gets no destructor call, so the connection is closed by hand.
        disconnect();
        throw std::runtime_error("the compositor offers no idle notification");
    }
    // The ext protocol is preferred when both are offered; only one notification is ever made.
    if (notifier != nullptr) {
#ifdef EXT_IDLE_NOTIFIER_V1_GET_INPUT_IDLE_NOTIFICATION_SINCE_VERSION
        // Version 2's input-only form ignores idle inhibitors, such as a playing video's.
        notification =
            notifier_version >= EXT_IDLE_NOTIFIER_V1_GET_INPUT_IDLE_NOTIFICATION_SINCE_VERSION
                ? ext_idle_notifier_v1_get_input_idle_notification(notifier, TIMEOUT_MS, seat)
                : ext_idle_notifier_v1_get_idle_notification(notifier, TIMEOUT_MS, seat);
#else
        notification = ext_idle_notifier_v1_get_idle_notification(notifier, TIMEOUT_MS, seat);
#endif
        ext_idle_notification_v1_add_listener(notification, &EXT_LISTENER, this);
    } else {
        kde_timeout = org_kde_kwin_idle_get_idle_timeout(kde_idle, seat, TIMEOUT_MS);
        org_kde_kwin_idle_timeout_add_listener(kde_timeout, &KDE_LISTENER, this);
    }
    // Requests are only buffered until now; the flush sends them, and the wait for first news is
    // counted from here.
    wl_display_flush(display);
    created_at = key_event_times::now_ns();
}

wayland_idle_key_age_source::~wayland_idle_key_age_source() {
    disconnect();
}

// Objects go before the display they belong to, and notifications before their managers. The null
// test makes a repeated call harmless.
void wayland_idle_key_age_source::disconnect() {
    if (display == nullptr) {
        return;
    }
    if (notification != nullptr) {
        ext_idle_notification_v1_destroy(notification);
    }
    if (notifier != nullptr) {
        ext_idle_notifier_v1_destroy(notifier);
    }
    if (kde_timeout != nullptr) {
        org_kde_kwin_idle_timeout_release(kde_timeout);
    }
    if (kde_idle != nullptr) {
        org_kde_kwin_idle_destroy(kde_idle);
    }
    if (seat != nullptr) {
        wl_seat_destroy(seat);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    display = nullptr;
}

const char* wayland_idle_key_age_source::protocol() const {
    return notifier != nullptr ? "ext-idle-notify-v1" : "org_kde_kwin_idle";
}

void wayland_idle_key_age_source::on_global(wl_registry* from, std::uint32_t name,
                                            const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        // The first seat: a desktop session has one.
        seat = static_cast<wl_seat*>(wl_registry_bind(from, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        // Binds the lower of what the compositor offers and what this build knows: an offer of 2
        // with a built-in 1 binds 1. Asking for more than is offered is a protocol error.
        notifier_version = std::min<std::uint32_t>(
            version, static_cast<std::uint32_t>(ext_idle_notifier_v1_interface.version));
        notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(from, name, &ext_idle_notifier_v1_interface, notifier_version));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        kde_idle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(from, name, &org_kde_kwin_idle_interface, 1));
    }
}

// The notice comes after TIMEOUT_MS of quiet, so the moment stored is later than the last input;
// ages adds the difference back.
void wayland_idle_key_age_source::on_idle() {
    heard = true;
    busy.store(false);
    idle_since.store(key_event_times::now_ns());
}

void wayland_idle_key_age_source::on_resumed() {
    heard = true;
    busy.store(true);
}

key_ages wayland_idle_key_age_source::ages() {
    double age = NEVER;
    if (busy.load()) {
        age = 0.0;
    } else if (const std::int64_t since = idle_since.load(); since >= 0) {
        age = TIMEOUT_MS / 1000.0 + static_cast<double>(key_event_times::now_ns() - since) / 1e9;
    }
    return {age, NEVER, NEVER};
}

void wayland_idle_key_age_source::take_pending_events() {
    if (!connected) {
        return;
    }
    // prepare_read refuses while events are still queued, so those are dispatched first. Once it
    // succeeds, it must be followed by a read or a cancel, which the two branches below ensure.
    while (wl_display_prepare_read(display) != 0) {
        wl_display_dispatch_pending(display);
    }
    wl_display_flush(display);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    // The zero timeout makes this a glance at the socket, so the caller never waits for the
    // compositor.
    if (::poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN) != 0) {
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0 || wl_display_get_error(display) != 0) {
        // The compositor has gone: the ages simply stop changing.
        connected = false;
        // No idle notice can come any more, so a busy left set would report an age of 0 for good.
        busy.store(false);
        return;
    }
    // "Resumed" only follows "idle": the compositor says nothing while the user, typing since
    // before the notification was made, never pauses for its timeout. All it has sent is read
    // by now, so silence well past the timeout means input all along.
    if (!heard && key_event_times::now_ns() - created_at > FIRST_NEWS_NS) {
        // Makes the assumption at most once; a later idle notice clears busy as usual.
        heard = true;
        busy.store(true);
    }
}

}  // namespace host
