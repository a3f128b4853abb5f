#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct pixel_size {
    int width;
    int height;
};

// The whole factor the window enlarges the game's surface by, and why, for the log.
struct window_scale {
    int factor;
    std::string reason;
};

// KORVAN_SCALE (`requested`, when set) when it is a whole number from 1 to 8; otherwise the
// display's choice: twice the pixels from 192 dpi on, and so on. Either is then reduced to the
// largest factor whose window fits `screen` (when known), but never below 1.
window_scale choose_window_scale(std::optional<std::string_view> requested,
                                 std::optional<float> dpi, std::optional<pixel_size> screen,
                                 pixel_size surface);

}  // namespace host
