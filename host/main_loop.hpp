#pragma once

#include <cstdint>
#include <functional>

#include "host/freed_memory.hpp"

namespace host {

class sdl_window;
class input_sink;

// The window event loop, which is also the game thread: between frames it handles window
// events and runs what the game thread has pending; once per displayed frame it ticks and
// presents. Frames are paced to the display's refresh rate (60 Hz when unknown) by sleeping
// between them, never by spinning.
class main_loop {
public:
    struct hooks {
        // Runs what is pending for the game thread: host results, events, due timers.
        std::function<void()> run_pending;
        // One frame: the tick, the drawing and the presentation.
        std::function<void()> frame;
    };

    main_loop(sdl_window& window, input_sink& input, hooks frame_hooks);

    // While the window is hidden its events are read once in this many frames (100 ms at 60 Hz).
    static constexpr int HIDDEN_EVENT_FRAMES = 6;

    // Runs until the window is closed or a quit signal (see quit_signals) arrives.
    void run();

private:
    bool handle(const void* sdl_event);
    double frame_period_ms() const;
    // The window was closed, or a quit signal arrived.
    bool ending() const;
    // Whether a press at `press_time` (SDL's ticks) came while the window was not active, or
    // is the one that made it active: it only activates the window. The window manager may
    // tell of the new focus just before the press or just after it.
    bool activates(std::uint32_t press_time) const;

    static constexpr std::uint32_t ACTIVATION_CLICK_MS = 100;

    sdl_window& window_;
    input_sink& input_;
    hooks hooks_;
    bool running_ = true;
    freed_memory_release release_{std::chrono::seconds(30)};
    unsigned buttons_held_ = 0;
    // The window is created with the keyboard.
    bool focused_ = true;
    std::uint32_t focus_gained_at_ = 0;
};

}  // namespace host
