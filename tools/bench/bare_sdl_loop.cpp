// The yardstick for the game window's idle cost: the least an SDL program can do to show a
// 240 × 192 surface at 60 Hz through the window surface.
#include <SDL.h>

#include <cstdint>
#include <vector>

int main(int, char**) {
    // Set before the window surface exists, so that SDL does not back it with 3D acceleration.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          240, 192, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    std::vector<std::uint32_t> pixels(240 * 192, 0xFF000000u);
    // The surface borrows the vector's memory without copying it, so `pixels` must outlive
    // `frame`.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 240, 192, 32, 240 * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
    bool running = true;
    Uint64 next = SDL_GetTicks64();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Once a quit event is seen the flag stays false, while the rest of the queue is still
            // drained.
            running = running && event.type != SDL_QUIT;
        }
        SDL_BlitSurface(frame, nullptr, SDL_GetWindowSurface(window), nullptr);
        SDL_UpdateWindowSurface(window);
        // Stepping from the planned time, not from `now`, lets the next frame make up for a late
        // wake-up.
        next += 16;
        const Uint64 now = SDL_GetTicks64();
        if (next > now) {
            SDL_Delay(static_cast<Uint32>(next - now));
        } else {
            // After an overrun the schedule restarts here, so missed frames are not shown in a
            // burst.
            next = now;
        }
    }
    SDL_FreeSurface(frame);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
