/*
 * Watches nothing and always reports no loss, so callers need no platform check.
 */
#include "host/display_loss.hpp"

namespace host {

void display_loss::watch_window(std::uint32_t) {}

void display_loss::watch_connection(void*) {}

bool display_loss::happened() {
    return false;
}

}  // namespace host
