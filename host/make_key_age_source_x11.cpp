/*
 * Chooses between the XInput2 source and the unavailable one by whether DISPLAY is set and whether
 * the XInput2 constructor succeeds. Both failures pass through unavailable(), which logs the
 * reason and returns a source.
 */
#include <cstdlib>
#include <string>

#include "host/logger.hpp"
#include "host/make_key_age_source.hpp"
#include "host/unavailable_key_age_source.hpp"
#include "host/xinput_key_age_source.hpp"

namespace host {

namespace {

std::unique_ptr<key_age_source> unavailable(const std::string& reason) {
    logger::error("typing cannot be detected in this session, so the heroine will not walk: " +
                  reason);
    return std::make_unique<unavailable_key_age_source>();
}

}  // namespace

std::unique_ptr<key_age_source> make_key_age_source() {
    const char* display = std::getenv("DISPLAY");
    // Null must be tested before the first character is read; an empty DISPLAY counts as no
    // display.
    if (display == nullptr || *display == '\0') {
        // WAYLAND_DISPLAY matters only here, to word the reason; it does not affect which source
        // is returned.
        if (std::getenv("WAYLAND_DISPLAY") != nullptr) {
            return unavailable(
                "this is a Wayland session without an X display, and Wayland does not let one "
                "program see keys typed into another");
        }
        return unavailable("there is no X display (DISPLAY is not set)");
    }
    try {
        return std::make_unique<xinput_key_age_source>(display);
    } catch (const std::exception& error) {
        return unavailable(error.what());
    }
}

}  // namespace host
