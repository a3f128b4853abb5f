#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace host {

// Another X client holding an active keyboard grab on the root window, as a VM or remote
// desktop window or a password prompt does, for as long as the object lives.
class x_keyboard_grab {
public:
    // Throws std::runtime_error when the display cannot be opened or the grab is refused.
    explicit x_keyboard_grab(const std::string& display_name);
    ~x_keyboard_grab();
    x_keyboard_grab(const x_keyboard_grab&) = delete;
    x_keyboard_grab& operator=(const x_keyboard_grab&) = delete;

private:
    Display* display = nullptr;
};

}  // namespace host
