#pragma once

namespace host {

// What the host services need from the game window. The SDL window implements it; every call
// must be made on the main thread, which owns the window.
class window_ops {
public:
    virtual ~window_ops() = default;
    // Lets the window manager move the window with the pointer until the button is released.
    virtual void start_dragging() = 0;
    // Closes the window; the main loop then ends and the application exits normally.
    virtual void close() = 0;
    virtual void set_always_on_top(bool on_top) = 0;
    // As the window manager keeps the window, which the player may have changed meanwhile.
    virtual bool is_always_on_top() const = 0;
};

}  // namespace host
