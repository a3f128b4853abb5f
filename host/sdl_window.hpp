#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/window_ops.hpp"
#include "host/window_scale.hpp"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Rect;

namespace host {

// A rectangle of the game's surface, in its own pixels.
struct pixel_rect {
    int x;
    int y;
    int width;
    int height;
};

// The one game window: borderless, as many logical pixels as the game's surface has, not
// resizable, titled "Korvan",
// shown and focused at creation, where the window manager places it. It shows the game's surface
// enlarged by a whole factor with nearest-neighbour sampling, presented through SDL's window
// surface (no GPU renderer: an idle window then costs about what a bare event loop costs).
class sdl_window final : public window_ops {
public:
    // `logical` is the size of the game's surface. Chooses the enlargement (see
    // choose_window_scale) and logs it. Throws std::runtime_error when SDL or the window cannot be
    // created, or when there is no display to show it on and the user did not choose a video driver
    // (SDL_VIDEODRIVER).
    explicit sdl_window(pixel_size logical);
    ~sdl_window() override;
    sdl_window(const sdl_window&) = delete;
    sdl_window& operator=(const sdl_window&) = delete;

    void start_dragging() override;
    void close() override;
    void set_always_on_top(bool on_top) override;
    bool is_always_on_top() const override;

    // The last press, in the window's pixels: a drag that it starts keeps that point under the
    // pointer.
    void note_press(int x, int y);
    // Brings the window forward and gives it the keyboard.
    void activate();

    bool close_requested() const { return close_requested_; }
    int scale() const { return scale_; }
    std::uint32_t id() const;

    // The window's own pixels when the game can draw its frames straight into them (shown at
    // their own size, in a format that takes 0xAARRGGBB words); none otherwise. They stay
    // valid until the next event is handled.
    struct frame_memory {
        std::uint8_t* pixels;
        int stride_bytes;
    };
    std::optional<frame_memory> own_pixels();

    // Shows a premultiplied-ARGB32 frame of the logical size (opaque, so the alpha is ignored)
    // whose pixels differ from the last one's only inside `changed` (none: the same picture).
    // Only those are copied (unless the frame lies in the window's own pixels already) and
    // shown, unless the window lost what it showed; returns whether anything was shown.
    bool present(const std::uint8_t* pixels, int stride_bytes, std::span<const pixel_rect> changed);

    // Takes SDL's window events (SDL_WindowEventID): after an expose, a resize or a restore
    // the window shows the frame again even if the picture did not change.
    void window_event(std::uint8_t event);
    // Whether the window was last reported minimised or hidden: nothing of it can be seen.
    bool hidden() const { return hidden_; }

    void show_hand_cursor(bool hand);

private:
    // Points frame_ at the game's pixels, seen in the window's format where they can be;
    // false when SDL cannot.
    bool wrap_frame(const std::uint8_t* pixels, int stride_bytes, std::uint32_t window_format);
    // Copies the whole frame to the window, enlarged, and shows it.
    bool show_whole(SDL_Surface* target);
    // Copies the changed rectangles of a frame shown at its own size, unless it lies in the
    // window's pixels already, and shows them.
    bool show_changed(SDL_Surface* target, std::span<const pixel_rect> changed, bool copy);

    pixel_size logical_;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    // The game's pixels seen as an SDL surface, made once and kept while they stay in place.
    SDL_Surface* frame_ = nullptr;
    const std::uint8_t* frame_pixels_ = nullptr;
    int frame_stride_ = 0;
    // Where the changed rectangles land in the window, kept for the next frame's.
    std::vector<SDL_Rect> shown_rects_;
    // Nothing shown yet, or the shown frame was lost: the next frame is shown whole.
    bool needs_present_ = true;
    bool shown_ = false;
    bool hidden_ = false;
    int scale_ = 1;
    bool close_requested_ = false;
    bool hand_shown_ = false;
    int press_x_ = 0;
    int press_y_ = 0;
};

}  // namespace host
