/*
 * Chooses the key-age source from the session's environment variables. The Wayland test comes
 * first and hands over to the Wayland chooser; otherwise an X display is required and the XInput2
 * source is tried on it. A missing display or a throwing XInput2 constructor ends in
 * unavailable(), which logs the reason and still returns a source.
 */
#include <cstdlib>
#include <string>

#include "host/logger.hpp"
#include "host/make_key_age_source.hpp"
#include "host/make_wayland_key_age_source.hpp"
#include "host/unavailable_key_age_source.hpp"
#include "host/xinput_key_age_source.hpp"

namespace host {

namespace {

// An empty variable counts as unset, so DISPLAY="" is treated as no display.
bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Either sign is enough: XDG_SESSION_TYPE=wayland counts even when WAYLAND_DISPLAY is unset.
bool wayland_session() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return set("WAYLAND_DISPLAY") || (type != nullptr && std::string(type) == "wayland");
}

std::unique_ptr<key_age_source> unavailable(const std::string& reason) {
    logger::error("typing cannot be detected in this session, so the heroine will not walk: " +
                  reason);
    return std::make_unique<unavailable_key_age_source>();
}

}  // namespace

std::unique_ptr<key_age_source> make_key_age_source() {
    // XWayland's XInput2 sees only keys typed into X11 windows: never used on Wayland.
    if (wayland_session()) {
        return make_wayland_key_age_source("/dev/input", "/sys/class/input");
    }
    if (!set("DISPLAY")) {
        return unavailable("there is no X display (DISPLAY is not set)");
    }
    // The check above rules out null, from which a std::string must not be constructed.
    const std::string display = std::getenv("DISPLAY");
    try {
        auto source = std::make_unique<xinput_key_age_source>(display);
        // Asked inside the try, so a throw here also ends in the unavailable source. Minor version
        // 1 adds the note on keyboard grabs below; 2 leaves it out.
        const int minor = source->xinput_minor_version();
        logger::info(
            "typing is detected through XInput 2." + std::to_string(minor) + " on the X display " +
            display + " (an X11 session)" +
            (minor < 2 ? "; typing while another program grabs the keyboard is not seen" : ""));
        return source;
    } catch (const std::exception& error) {
        return unavailable(error.what());
    }
}

}  // namespace host
