#pragma once

#include "host/window_ops.hpp"

namespace host {

// A stand-in for the game window that only records being closed.
struct closable_window : window_ops {
    void start_dragging() override {}
    void close() override { closed = true; }
    void set_always_on_top(bool) override {}
    bool is_always_on_top() const override { return false; }
    bool closed = false;
};

}  // namespace host
