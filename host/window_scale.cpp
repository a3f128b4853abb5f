#include "host/window_scale.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace host {

namespace {

constexpr int LARGEST = 8;
constexpr float USUAL_DPI = 96;
// Densities are told in the log up to this value; a larger one is not a real screen's.
constexpr float BEYOND_ANY_DPI = 1e6f;
// A value echoed in the log is cut to this many characters.
constexpr std::size_t ECHOED = 16;

std::optional<int> whole_number_in_range(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > LARGEST) {
        return std::nullopt;
    }
    return value;
}

std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, ECHOED)) {
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return text.size() > ECHOED ? shown + "..." : shown;
}

// A display of twice the usual density (192 dpi and more) gets twice the pixels, and so on.
window_scale display_choice(std::optional<float> dpi) {
    if (!dpi || !std::isfinite(*dpi) || *dpi <= 0) {
        return {1, "the display's density is unknown"};
    }
    const float times = std::floor(std::min(*dpi / USUAL_DPI, float{LARGEST}));
    return {
        std::max(1, static_cast<int>(times)),
        "the display has " + std::to_string(std::lround(std::min(*dpi, BEYOND_ANY_DPI))) + " dpi"};
}

}  // namespace

window_scale choose_window_scale(std::optional<std::string_view> requested,
                                 std::optional<float> dpi, std::optional<pixel_size> screen,
                                 pixel_size surface) {
    window_scale chosen;
    if (!requested) {
        chosen = display_choice(dpi);
    } else if (const auto factor = whole_number_in_range(*requested)) {
        chosen = {*factor, "KORVAN_SCALE=" + std::string(*requested)};
    } else {
        chosen = display_choice(dpi);
        chosen.reason = "KORVAN_SCALE=\"" + printable(*requested) +
                        "\" is not a whole number from 1 to 8, and " + chosen.reason;
    }
    if (screen) {
        const int fits =
            std::max(1, std::min(screen->width / surface.width, screen->height / surface.height));
        if (chosen.factor > fits) {
            chosen.reason += "; reduced from " + std::to_string(chosen.factor) + " to fit the " +
                             std::to_string(screen->width) + " x " +
                             std::to_string(screen->height) + " screen";
            chosen.factor = fits;
        }
    }
    return chosen;
}

}  // namespace host
