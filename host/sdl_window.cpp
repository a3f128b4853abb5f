#include "host/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/logger.hpp"
#include "host/window_drag.hpp"
#include "host/window_manager.hpp"
#include "host/window_scale.hpp"

namespace host {

namespace {

std::runtime_error sdl_error(const char* what) {
    return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// SDL falls back to a driver that shows nothing when no display can be reached; the game would
// then run unseen until killed. Such a driver is used only when the user asked for it.
void require_a_display() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((chosen == nullptr || *chosen == '\0') && (driver == "offscreen" || driver == "dummy")) {
        throw std::runtime_error(
            "there is no display to show the window on (is DISPLAY set?); set SDL_VIDEODRIVER "
            "to run on a video driver of your choice");
    }
}

window_scale scale_for_this_display(pixel_size surface) {
    const char* requested = std::getenv("KORVAN_SCALE");
    float dpi = 0;
    SDL_Rect usable{};
    const window_scale chosen = choose_window_scale(
        requested ? std::optional<std::string_view>(requested) : std::nullopt,
        SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 ? std::optional<float>(dpi)
                                                          : std::nullopt,
        SDL_GetDisplayUsableBounds(0, &usable) == 0
            ? std::optional<pixel_size>(pixel_size{usable.w, usable.h})
            : std::nullopt,
        surface);
    logger::info("window scale " + std::to_string(chosen.factor) + ": " + chosen.reason);
    return chosen;
}

}  // namespace

sdl_window::sdl_window(pixel_size logical) : logical_(logical) {
    // The window surface path: no GL context, no GPU renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A click on the window while another one is active only activates it (see main_loop
    // for the platforms where SDL does not keep to this hint).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw sdl_error("cannot start the video system");
    }
    require_a_display();
    scale_ = scale_for_this_display(logical_).factor;
    window_ = SDL_CreateWindow("Korvan", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               logical_.width * scale_, logical_.height * scale_,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        throw sdl_error("cannot create the window");
    }
    // SDL gives the window a position of its own (the screen's centre); it is dropped before
    // the window is first shown, so that the window manager places it.
    leave_placement_to_window_manager(window_);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
}

sdl_window::~sdl_window() {
    SDL_FreeSurface(frame_);
    SDL_FreeCursor(hand_);
    SDL_FreeCursor(arrow_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t sdl_window::id() const {
    return SDL_GetWindowID(window_);
}

void sdl_window::start_dragging() {
    start_window_drag(window_, press_x_, press_y_);
}

void sdl_window::note_press(int x, int y) {
    press_x_ = x;
    press_y_ = y;
}

void sdl_window::activate() {
    SDL_RaiseWindow(window_);
}

void sdl_window::close() {
    close_requested_ = true;
    SDL_HideWindow(window_);
}

void sdl_window::set_always_on_top(bool on_top) {
    // SDL skips a change to what it last asked for itself, though the window manager may
    // have changed the state since: the window manager is asked in any case.
    SDL_SetWindowAlwaysOnTop(window_, on_top ? SDL_TRUE : SDL_FALSE);
    ask_to_keep_above(window_, on_top);
}

bool sdl_window::is_always_on_top() const {
    return kept_above(window_).value_or((SDL_GetWindowFlags(window_) & SDL_WINDOW_ALWAYS_ON_TOP) !=
                                        0);
}

std::optional<sdl_window::frame_memory> sdl_window::own_pixels() {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr || target->w != logical_.width || target->h != logical_.height ||
        SDL_MUSTLOCK(target) ||
        (target->format->format != SDL_PIXELFORMAT_RGB888 &&
         target->format->format != SDL_PIXELFORMAT_ARGB8888)) {
        return std::nullopt;
    }
    return frame_memory{static_cast<std::uint8_t*>(target->pixels), target->pitch};
}

bool sdl_window::present(const std::uint8_t* pixels, int stride_bytes,
                         std::span<const pixel_rect> changed) {
    if (!needs_present_ && changed.empty()) {
        return false;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    const bool in_place = target != nullptr && pixels == target->pixels;
    if (target == nullptr ||
        (!in_place && !wrap_frame(pixels, stride_bytes, target->format->format))) {
        // A frame that could not be shown is shown whole on the next call.
        needs_present_ = true;
        return false;
    }
    const bool own_size = target->w == logical_.width && target->h == logical_.height;
    bool shown = false;
    if (in_place && needs_present_) {
        shown = SDL_UpdateWindowSurface(window_) == 0;
    } else {
        shown = needs_present_ || !own_size ? show_whole(target)
                                            : show_changed(target, changed, !in_place);
    }
    needs_present_ = !shown;
    if (shown && !shown_) {
        shown_ = true;
        // Start-up is measured to this line.
        logger::debug("first frame shown");
    }
    return shown;
}

bool sdl_window::show_whole(SDL_Surface* target) {
    // The largest whole factor that fits, centred: nearest-neighbour enlargement.
    const int factor =
        std::max(1, std::min(target->w / logical_.width, target->h / logical_.height));
    SDL_Rect destination{(target->w - logical_.width * factor) / 2,
                         (target->h - logical_.height * factor) / 2, logical_.width * factor,
                         logical_.height * factor};
    const int blitted = factor == 1 ? SDL_BlitSurface(frame_, nullptr, target, &destination)
                                    : SDL_BlitScaled(frame_, nullptr, target, &destination);
    return blitted == 0 && SDL_UpdateWindowSurface(window_) == 0;
}

bool sdl_window::show_changed(SDL_Surface* target, std::span<const pixel_rect> changed, bool copy) {
    shown_rects_.clear();
    for (const pixel_rect& r : changed) {
        SDL_Rect source{r.x, r.y, r.width, r.height};
        SDL_Rect destination = source;
        if (copy && SDL_BlitSurface(frame_, &source, target, &destination) != 0) {
            return false;
        }
        shown_rects_.push_back(destination);
    }
    return SDL_UpdateWindowSurfaceRects(window_, shown_rects_.data(), int(shown_rects_.size())) ==
           0;
}

bool sdl_window::wrap_frame(const std::uint8_t* pixels, int stride_bytes,
                            std::uint32_t window_format) {
    // The game's pixels are 0xAARRGGBB words. A window without alpha takes the same words with
    // the top byte unused: seen so, the frame is copied row by row instead of pixel by pixel.
    const std::uint32_t format =
        window_format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (frame_ != nullptr && pixels == frame_pixels_ && stride_bytes == frame_stride_ &&
        frame_->format->format == format) {
        return true;
    }
    SDL_FreeSurface(frame_);
    frame_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), logical_.width,
                                                logical_.height, 32, stride_bytes, format);
    frame_pixels_ = frame_ != nullptr ? pixels : nullptr;
    frame_stride_ = stride_bytes;
    if (frame_ != nullptr) {
        SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    return frame_ != nullptr;
}

void sdl_window::window_event(std::uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            needs_present_ = true;
            hidden_ = false;
            break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            needs_present_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
        default:
            break;
    }
}

void sdl_window::show_hand_cursor(bool hand) {
    if (hand != hand_shown_) {
        hand_shown_ = hand;
        SDL_SetCursor(hand ? hand_ : arrow_);
    }
}

}  // namespace host
