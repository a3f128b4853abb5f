#pragma once

#include <sys/types.h>

#include <string>

namespace host {

// A private X server for one test: Xvfb picks a free display number itself and is stopped
// (by its own process id) when the object goes away.
class xvfb_display {
public:
    xvfb_display();
    ~xvfb_display();
    xvfb_display(const xvfb_display&) = delete;
    xvfb_display& operator=(const xvfb_display&) = delete;

    // ":N"
    const std::string& name() const { return display; }
    // Runs a shell command with DISPLAY set to this server; returns its exit status.
    int run(const std::string& command) const;

private:
    pid_t server = -1;
    std::string display;
};

}  // namespace host
