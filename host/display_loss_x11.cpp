#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "host/display_loss.hpp"
#include "host/logger.hpp"

namespace host {

namespace {

std::atomic<bool> lost{false};

// Xlib's default ends the process with status 1 once a connection breaks. Returning instead
// leaves the connection marked broken: further calls on it do nothing, and the loop ends.
void note_lost_connection(Display*, void*) {
    if (!lost.exchange(true)) {
        logger::info("the X server went away; ending as on a close");
    }
}

// Called for every broken connection, SDL's other ones included: the quiet handler above is put
// on one not watched yet, and Xlib's default message is left out.
int quiet_io_error(Display* connection) {
    XSetIOErrorExitHandler(connection, note_lost_connection, nullptr);
    return 0;
}

}  // namespace

void display_loss::watch_connection(void* connection) {
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(static_cast<Display*>(connection), note_lost_connection, nullptr);
}

void display_loss::watch_window(std::uint32_t window_id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        watch_connection(info.info.x11.display);
    }
}

bool display_loss::happened() {
    return lost;
}

}  // namespace host
