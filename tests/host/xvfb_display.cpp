/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until that number arrives, so commands passed to run find a server that is already
 * listening.
 */
#include "tests/host/xvfb_display.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace host {

xvfb_display::xvfb_display() {
    int ready[2];
    if (::pipe(ready) != 0) {
        throw std::runtime_error("pipe failed");
    }
    server = ::fork();
    if (server == 0) {
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char c = 0;
    // Also ends at end of file, which comes if the child exits without writing, because the parent
    // has closed its own write end. The number is then empty and the constructor throws.
    while (::read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(ready[0]);
    if (server < 0 || number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    display = ":" + number;
}

xvfb_display::~xvfb_display() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
}

int xvfb_display::run(const std::string& command) const {
    return std::system(("DISPLAY=" + display + " " + command).c_str());
}

}  // namespace host
