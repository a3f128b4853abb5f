#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "host/key_age_source.hpp"
#include "host/key_event_times.hpp"

typedef struct _XDisplay Display;

namespace host {

// Keyboard activity on X11: XInput 2.2 raw key presses and releases of every master device,
// selected on the root window, so keys typed into any application count (modifiers included,
// as they are keys there), also while another client grabs the keyboard; pointer events are
// never selected. Each event is stamped with the time it is taken in (between two frames of
// the window's loop, a sixtieth of a second apart) and then forgotten, except that presses not
// yet released are counted: a held key counts as pressed until it comes up.
class xinput_key_age_source : public key_age_source {
public:
    // Connects to `display_name`; throws std::runtime_error saying why when it cannot.
    explicit xinput_key_age_source(const std::string& display_name);
    ~xinput_key_age_source() override;
    xinput_key_age_source(const xinput_key_age_source&) = delete;
    xinput_key_age_source& operator=(const xinput_key_age_source&) = delete;

    // The XInput 2 minor version the server speaks: below 2, a keyboard grabbed by another
    // client hides typing.
    int xinput_minor_version() const { return minor_version; }

    // X11 has no separate modifier events, so the third age is always +infinity.
    key_ages ages() override;
    // Reads the events waiting on the connection without blocking; once the server has gone,
    // nothing more (the ages simply stop changing).
    void take_pending_events() override;

private:
    // How often, while keys are counted as down, the server is asked whether any really is.
    static constexpr std::int64_t KEYMAP_CHECK_NS = 1'000'000'000;

    void take_events();
    void confirm_keys_down();

    Display* display = nullptr;
    int xi_opcode = 0;
    int minor_version = 0;
    bool connected = true;
    key_event_times times;
    // Presses without their release yet; never which keys.
    std::atomic<int> keys_down{0};
    std::int64_t last_keymap_check = 0;
};

}  // namespace host
