#include <SDL.h>

#include <cstdio>
#include <exception>

#include "engine/assets/embedded_assets.hpp"
#include "engine/clock/steady_clock.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "host/main_loop.hpp"
#include "host/sdl_window.hpp"
#include "host/stage_input.hpp"

int main(int, char**) {
    try {
        host::sdl_window window(host::sdl_window::preferred_scale());
        engine::SteadyClock clock;
        engine::GameRuntime runtime(clock, engine::embeddedAssets());
        // FIXME: until the game's start-up is wired in, every primary press drags the window.
        runtime.pointer().setSurfacePressListener([&](const engine::PointerEvent& press, bool) {
            if (press.buttons == engine::PointerEvent::PRIMARY) {
                window.start_dragging();
            }
        });
        host::stage_input input(runtime.pointer(), runtime.keys());
        host::main_loop loop(window, input,
                             {.run_pending = [&] { runtime.runPending(); },
                              .frame =
                                  [&] {
                                      runtime.frame();
                                      window.present(runtime.renderer().pixels(),
                                                     runtime.renderer().stride());
                                  }});
        loop.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running the application: %s\n", error.what());
        return 101;
    }
    SDL_Quit();
    return 0;
}
