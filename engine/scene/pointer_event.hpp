#pragma once

namespace engine {

// A pointer press in logical pixels, with every button held at that moment (the new one
// included) as a bit set.
struct PointerEvent {
    static constexpr unsigned PRIMARY = 1;
    static constexpr unsigned SECONDARY = 2;
    static constexpr unsigned AUXILIARY = 4;

    double x = 0;
    double y = 0;
    unsigned buttons = 0;
};

}  // namespace engine
