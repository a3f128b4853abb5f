#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "host/key_age_source.hpp"
#include "host/key_event_times.hpp"

namespace host {

// Keyboard activity read straight from the kernel's input devices, for sessions (Wayland) whose
// display server shows other programs none of the user's typing. Only devices whose
// capabilities include every letter key count, so mice, power buttons and lid switches never
// do; of their events only the time of each key press, repeat and release is kept, never which
// key (a held key counts while it repeats). Keyboards plugged in later are picked up, and a
// device that goes away is dropped.
class evdev_key_age_source : public key_age_source {
public:
    // `devices` holds the event nodes (event0, event1, ...), `classes` the kernel's description
    // of each (`classes`/eventN/device/capabilities/key). Opens every keyboard the user may read.
    evdev_key_age_source(std::filesystem::path devices, std::filesystem::path classes);
    ~evdev_key_age_source() override;
    evdev_key_age_source(const evdev_key_age_source&) = delete;
    evdev_key_age_source& operator=(const evdev_key_age_source&) = delete;

    // Keyboards open now.
    std::size_t keyboards() const { return open_keyboards.size(); }
    // Keyboards found that the user may not read (they need membership of the `input` group).
    std::size_t unreadable_keyboards() const { return unreadable; }

    // Evdev has no separate modifier events, so the third age is always +infinity.
    key_ages ages() override;
    // Reads what the keyboards and the device folder have to say, without blocking.
    void take_pending_events() override;

private:
    // False when `name` is a keyboard the user may not read.
    bool open_if_keyboard(const std::string& name);
    bool is_keyboard(const std::string& name) const;
    void take_folder_changes();
    void read_keyboard(int descriptor, std::int64_t now, bool& gone);

    std::filesystem::path devices;
    std::filesystem::path classes;
    int folder_watch = -1;
    // Device file name -> open descriptor.
    std::map<std::string, int> open_keyboards;
    std::size_t unreadable = 0;
    // A repeat counts as a press.
    key_event_times times;
};

}  // namespace host
