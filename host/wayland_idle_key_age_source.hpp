#pragma once

#include <atomic>
#include <cstdint>

#include "host/key_age_source.hpp"
#include "host/key_event_times.hpp"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace host {

// Activity as a Wayland compositor tells it: an idle notification with a timeout of half a
// second, through ext-idle-notify-v1 (its input-only form where the compositor offers version 2
// and the protocol files built against have it) or the older org_kde_kwin_idle. Any input
// counts, the pointer's too. While not idle the last input is less than half a second old, so
// the key age is 0; once idle, the age runs from half a second before the "idle" news.
class wayland_idle_key_age_source : public key_age_source {
public:
    // Connects to the session's compositor; throws std::runtime_error saying why when it
    // cannot or when the compositor offers neither protocol.
    wayland_idle_key_age_source();
    ~wayland_idle_key_age_source() override;
    wayland_idle_key_age_source(const wayland_idle_key_age_source&) = delete;
    wayland_idle_key_age_source& operator=(const wayland_idle_key_age_source&) = delete;

    // The protocol in use, for the log.
    const char* protocol() const;

    key_ages ages() override;
    // Reads the compositor's news without blocking.
    void take_pending_events() override;

    // Protocol callbacks (static functions of the listeners).
    void on_global(wl_registry* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
    void on_idle();
    void on_resumed();

private:
    static constexpr std::uint32_t TIMEOUT_MS = 500;
    // The first "idle" comes TIMEOUT_MS after the notification is made, unless input keeps
    // coming; this long a silence (a local socket's delay to spare) means it kept coming.
    static constexpr std::int64_t FIRST_NEWS_NS = 1'000'000'000;

    void disconnect();

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    std::uint32_t notifier_version = 0;
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle* kde_idle = nullptr;
    org_kde_kwin_idle_timeout* kde_timeout = nullptr;
    bool connected = true;
    std::int64_t created_at = 0;
    // Whether the compositor has said anything yet.
    bool heard = false;
    // Whether input came less than the timeout ago; the time it last went idle (-1: not yet).
    std::atomic<bool> busy{false};
    std::atomic<std::int64_t> idle_since{-1};
};

}  // namespace host
