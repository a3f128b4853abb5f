/*
 * Reads the session's idle time from GNOME over D-Bus and reports it as the age of the last key
 * press. The constructor opens the bus and makes one trial call, so an object that exists has had
 * an answer at least once; later failures become an infinite age instead of an exception. The
 * calls are synchronous and block the calling thread.
 */
#include "host/mutter_idle_key_age_source.hpp"

#include <gio/gio.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace host {

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

// Takes over the error and frees it, so the text is copied first; the caller must not use its
// pointer afterwards.
std::string take_message(GError* error) {
    std::string message = error != nullptr ? error->message : "no answer";
    g_clear_error(&error);
    return message;
}

}  // namespace

mutter_idle_key_age_source::mutter_idle_key_age_source() {
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        throw std::runtime_error(
            "GNOME's idle monitor cannot be asked, as the session bus cannot be reached (" +
            take_message(error) + ")");
    }
    std::string why;
    if (idle_seconds(&why) < 0) {
        // The destructor does not run when a constructor throws, so the reference is released
        // here.
        g_object_unref(bus);
        throw std::runtime_error("GNOME's idle monitor does not answer (" + why + ")");
    }
}

mutter_idle_key_age_source::~mutter_idle_key_age_source() {
    g_object_unref(bus);
}

double mutter_idle_key_age_source::idle_seconds(std::string* why) {
    GError* error = nullptr;
    // The expected type "(t)" makes GLib turn a reply of another shape into an error, so the
    // unpacking below can rely on it. NO_AUTO_START keeps the question from launching a service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
        "org.gnome.Mutter.IdleMonitor", "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, TIMEOUT_MS, nullptr, &error);
    if (reply == nullptr) {
        if (why != nullptr) {
            *why = take_message(error);
        } else {
            g_clear_error(&error);
        }
        return -1.0;
    }
    guint64 milliseconds = 0;
    g_variant_get(reply, "(t)", &milliseconds);
    g_variant_unref(reply);
    // The reply is in milliseconds: 2500 becomes 2.5 seconds.
    return static_cast<double>(milliseconds) / 1000.0;
}

key_ages mutter_idle_key_age_source::ages() {
    const double idle = idle_seconds(nullptr);
    // A failed question gives -1, which must not pass for a very recent key press.
    return {idle < 0 ? NEVER : idle, NEVER, NEVER};
}

}  // namespace host
