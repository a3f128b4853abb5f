#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "host/input_sink.hpp"
#include "host/main_loop.hpp"
#include "host/sdl_window.hpp"

namespace {

// Until the game half is wired in, an empty stage: every primary press drags the window.
class empty_stage final : public host::input_sink {
public:
    explicit empty_stage(host::sdl_window& window) : window_(window) {}
    void pointer_down(double, double, unsigned buttons) override {
        if (buttons == primary_button) {
            window_.start_dragging();
        }
    }
    void pointer_move(double, double) override {}
    void key_down(std::string_view) override {}
    bool wants_hand_cursor() const override { return false; }

private:
    host::sdl_window& window_;
};

}  // namespace

int main(int, char**) {
    try {
        host::sdl_window window(host::sdl_window::preferred_scale());
        empty_stage stage(window);
        std::vector<std::uint32_t> black(240 * 192, 0xFF000000u);
        host::main_loop loop(
            window, stage,
            {.run_pending = [] {}, .frame = [&] { window.present(black.data(), 240 * 4); }});
        loop.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running the application: %s\n", error.what());
        return 101;
    }
    SDL_Quit();
    return 0;
}
