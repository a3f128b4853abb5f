/*
 * Records SIGHUP and SIGQUIT in a flag that the program polls through received(). The flag is
 * never cleared.
 */
#include "host/quit_signals.hpp"

#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t quit_received = 0;

// Setting a volatile sig_atomic_t is among the few things a signal handler may do.
extern "C" void note_quit(int) {
    quit_received = 1;
}

void handle(int signal_number) {
    struct sigaction previous {};
    // The first call only queries the current disposition, so an ignored signal can be left as it
    // is.
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = note_quit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void quit_signals::install() {
    handle(SIGHUP);
    handle(SIGQUIT);
}

bool quit_signals::received() {
    return quit_received != 0;
}

}  // namespace host
