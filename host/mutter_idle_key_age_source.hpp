#pragma once

#include <string>

#include "host/key_age_source.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace host {

// Activity as GNOME's compositor tells it: the idle time of its IdleMonitor on the session bus,
// asked at every poll (each question waits at most half a second). Any input counts, the
// pointer's too; GNOME offers no keyboard-only view.
class mutter_idle_key_age_source : public key_age_source {
public:
    // Connects to the session bus and asks once; throws std::runtime_error saying why when the
    // bus or the monitor cannot be reached.
    mutter_idle_key_age_source();
    ~mutter_idle_key_age_source() override;
    mutter_idle_key_age_source(const mutter_idle_key_age_source&) = delete;
    mutter_idle_key_age_source& operator=(const mutter_idle_key_age_source&) = delete;

    // The idle time as the key-press age; +infinity while the monitor does not answer.
    key_ages ages() override;

private:
    static constexpr int TIMEOUT_MS = 500;

    // Seconds since the last input, or a negative value with `error` set.
    double idle_seconds(std::string* error);

    GDBusConnection* bus = nullptr;
};

}  // namespace host
