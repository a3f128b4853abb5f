#pragma once

#include <string_view>

namespace host {

// Where the window loop sends the player's input, in logical pixels.
class input_sink {
public:
    // Button sets as bit masks: primary 1, secondary 2, auxiliary 4.
    static constexpr unsigned primary_button = 1;
    static constexpr unsigned secondary_button = 2;
    static constexpr unsigned auxiliary_button = 4;

    virtual ~input_sink() = default;
    // `buttons` holds every button down at the moment of the press, the new one included.
    virtual void pointer_down(double x, double y, unsigned buttons) = 0;
    virtual void pointer_move(double x, double y) = 0;
    // The pointer left the window.
    virtual void pointer_leave() = 0;
    // Key names as the game knows them: "ArrowLeft", " ", "a", "Enter", ...
    virtual void key_down(std::string_view name) = 0;
    // Whether the pointer is over something that shows the pointing hand.
    virtual bool wants_hand_cursor() const = 0;
};

}  // namespace host
