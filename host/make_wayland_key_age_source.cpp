/*
 * Tries three ways of noticing typing in a Wayland session, from the most exact to the least:
 * reading the keyboards, the compositor's idle notification, GNOME's idle monitor. Each failure
 * adds its reason to one growing string, which is logged with the source finally chosen or with
 * the error when none works. The two idle sources report failure by throwing from their
 * constructors, whereas the keyboard reader is judged by its count of keyboards.
 */
#include "host/make_wayland_key_age_source.hpp"

#include <string>

#include "host/evdev_key_age_source.hpp"
#include "host/logger.hpp"
#include "host/mutter_idle_key_age_source.hpp"
#include "host/unavailable_key_age_source.hpp"
#include "host/wayland_idle_key_age_source.hpp"

namespace host {

namespace {

constexpr const char* INPUT_GROUP_HINT =
    "membership of the input group lets the game read the keyboards themselves (sudo usermod "
    "-aG input $USER, then log in again)";

// Meant for a reader that opened no keyboard: it tells keyboards that exist but may not be read,
// which group membership can cure, from there being none at all.
std::string keyboards_refused(const evdev_key_age_source& keyboards,
                              const std::filesystem::path& devices) {
    if (keyboards.unreadable_keyboards() > 0) {
        return "the keyboards under " + devices.string() +
               " may not be read by this user (they need membership of the input group)";
    }
    return "no keyboard was found under " + devices.string();
}

// Shared by the two idle sources, which cannot tell keys from pointer movement; hence the hint on
// how to get keyboard-only detection.
void log_whole_input_source(const std::string& name, const std::string& refused) {
    logger::info("typing is detected through " + name + ", because " + refused +
                 "; it counts all input, the pointer's too: " + INPUT_GROUP_HINT +
                 " for keyboard-only detection");
}

}  // namespace

std::unique_ptr<key_age_source> make_wayland_key_age_source(const std::filesystem::path& devices,
                                                            const std::filesystem::path& classes) {
    auto keyboards = std::make_unique<evdev_key_age_source>(devices, classes);
    if (keyboards->keyboards() > 0) {
        logger::info("typing is detected by reading the " + std::to_string(keyboards->keyboards()) +
                     " keyboard(s) under " + devices.string() + " directly (Wayland session)");
        return keyboards;
    }
    // From here on the text collects reasons. If all three fail it reads, for example, "no
    // keyboard was found under /dev/input, <compositor's error> and <GNOME's error>".
    std::string refused = keyboards_refused(*keyboards, devices);
    try {
        auto compositor = std::make_unique<wayland_idle_key_age_source>();
        log_whole_input_source(
            std::string("the compositor's idle notification (") + compositor->protocol() + ")",
            refused);
        return compositor;
    } catch (const std::exception& error) {
        // Added before GNOME is tried, so that its success line also explains why the compositor
        // was passed over.
        refused += ", " + std::string(error.what());
    }
    try {
        auto gnome = std::make_unique<mutter_idle_key_age_source>();
        log_whole_input_source("GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)", refused);
        return gnome;
    } catch (const std::exception& error) {
        refused += " and " + std::string(error.what());
    }
    logger::error(
        "typing cannot be detected in this session, so the heroine will not walk: "
        "this is a Wayland session, where " +
        refused + "; " + INPUT_GROUP_HINT);
    return std::make_unique<unavailable_key_age_source>();
}

}  // namespace host
