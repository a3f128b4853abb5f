#include "host/main_loop.hpp"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "host/display_loss.hpp"
#include "host/input_sink.hpp"
#include "host/key_names.hpp"
#include "host/quit_signals.hpp"
#include "host/sdl_window.hpp"

namespace host {

namespace {

using clock_type = std::chrono::steady_clock;

// The game's bit for an SDL button: primary 1, secondary 2, auxiliary 4.
unsigned button_bit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return input_sink::primary_button;
        case SDL_BUTTON_RIGHT:
            return input_sink::secondary_button;
        case SDL_BUTTON_MIDDLE:
            return input_sink::auxiliary_button;
        default:
            return 0;
    }
}

unsigned buttons_down_now() {
    const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    unsigned buttons = 0;
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        if (state & SDL_BUTTON(button)) {
            buttons |= button_bit(button);
        }
    }
    return buttons;
}

// Ctrl+Q quits and Ctrl+W closes the window, which ends the game as well.
bool is_quit_shortcut(const SDL_Keysym& key) {
    const bool control = (key.mod & KMOD_CTRL) != 0 && (key.mod & (KMOD_ALT | KMOD_GUI)) == 0;
    return control && (key.sym == SDLK_q || key.sym == SDLK_w);
}

}  // namespace

main_loop::main_loop(sdl_window& window, input_sink& input, hooks frame_hooks)
    : window_(window), input_(input), hooks_(std::move(frame_hooks)) {}

double main_loop::frame_period_ms() const {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        return 1000.0 / mode.refresh_rate;
    }
    return 1000.0 / 60;
}

// Returns false when the event ends the loop.
bool main_loop::handle(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    const double scale = window_.scale();
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                return false;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
                focus_gained_at_ = event.window.timestamp;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focused_ = false;
            }
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                input_.pointer_leave();
                window_.show_hand_cursor(false);
            }
            window_.window_event(event.window.event);
            break;
        // The pressed button always counts: by the time a quick click's press is handled, the
        // mouse state may already say it is up again. Another button counts when both its own
        // events and the mouse state say it is down (a drag's release goes to the window
        // manager, not to us).
        case SDL_MOUSEBUTTONDOWN:
            buttons_held_ = (buttons_held_ & buttons_down_now()) | button_bit(event.button.button);
            if (activates(event.button.timestamp)) {
                window_.activate();
                break;
            }
            window_.note_press(event.button.x, event.button.y);
            input_.pointer_down(event.button.x / scale, event.button.y / scale, buttons_held_);
            break;
        case SDL_MOUSEBUTTONUP:
            buttons_held_ &= ~button_bit(event.button.button);
            break;
        case SDL_MOUSEMOTION:
            input_.pointer_move(event.motion.x / scale, event.motion.y / scale);
            window_.show_hand_cursor(input_.wants_hand_cursor());
            break;
        case SDL_KEYDOWN:
            if (is_quit_shortcut(event.key.keysym)) {
                window_.close();
                break;
            }
            if (const std::string name = key_name(event.key.keysym.sym); !name.empty()) {
                input_.key_down(name);
            }
            break;
        default:
            break;
    }
    return !window_.close_requested();
}

bool main_loop::activates(std::uint32_t press_time) const {
    return !focused_ || press_time - focus_gained_at_ < ACTIVATION_CLICK_MS;
}

bool main_loop::ending() const {
    return !running_ || window_.close_requested() || quit_signals::received() ||
           display_loss::happened();
}

void main_loop::run() {
    const auto period = std::chrono::duration_cast<clock_type::duration>(
        std::chrono::duration<double, std::milli>(frame_period_ms()));
    auto next_frame = clock_type::now();
    SDL_Event event;
    int hidden_frames = 0;
    while (running_) {
        // A window nobody sees gets few events, and each look costs a round trip to the display
        // server: while hidden, the events are read every HIDDEN_EVENT_FRAMES frames.
        hidden_frames = window_.hidden() ? hidden_frames + 1 : 0;
        while (running_ && hidden_frames % HIDDEN_EVENT_FRAMES == 0 && SDL_PollEvent(&event)) {
            running_ = handle(&event);
        }
        if (ending()) {
            break;
        }
        hooks_.run_pending();
        hooks_.frame();

        next_frame += period;
        const auto now = clock_type::now();
        release_.tick(now);
        if (next_frame < now) {
            next_frame = now;  // a slow frame: start the rhythm again instead of catching up
        }
        // Sleep until the next frame is due; the events that arrive meanwhile are handled at
        // its start. Waiting in SDL's event wait instead costs several round trips to the
        // display server per frame.
        std::this_thread::sleep_until(next_frame);
        running_ = !ending();
    }
}

}  // namespace host
