#pragma once

#include <cstdint>

namespace host {

// The display server going away (killed, crashed, the session ended) ends the event loop as a
// close does, so the exit writes still run, instead of the display library ending the process
// at once (display_loss_x11.cpp; display_loss_macos.cpp, where the window server's end ends the
// session and its applications anyway).
class display_loss {
public:
    // Watches the connection of the window with this SDL window id.
    static void watch_window(std::uint32_t window_id);
    // Watches a connection of the host's own (a Display* on X11).
    static void watch_connection(void* connection);
    // True once a watched connection was lost.
    static bool happened();
};

}  // namespace host
