/*
 * Shows a dialog request as an SDL message box and turns the chosen button into an exit status. A
 * question gets two buttons, anything else a single confirm button.
 */
#include "host/native_dialogs.hpp"

#include <SDL.h>

#include <array>
#include <cstdio>

namespace host {

namespace {

// Button ids, not exit statuses: the numbers run the other way, as CONFIRM is 1 while CONFIRMED is
// 0, so an id must be translated before it is returned.
constexpr int CANCEL = 0;
constexpr int CONFIRM = 1;

// An unrecognised style is shown as plain information.
Uint32 flags_of(const dialog_request& request) {
    const std::string style = request.style();
    if (style == "warning") {
        return SDL_MESSAGEBOX_WARNING;
    }
    if (style == "error") {
        return SDL_MESSAGEBOX_ERROR;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

}  // namespace

int native_dialogs::show(const dialog_request& request) {
    // The button data holds bare pointers into the request's strings, so the request must stay
    // unchanged until the box is answered.
    const std::array<SDL_MessageBoxButtonData, 2> question_buttons{{
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CANCEL, request.cancel_label.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, CONFIRM, request.confirm_label.c_str()},
    }};
    // With one button, both Return and Escape confirm.
    const SDL_MessageBoxButtonData message_button{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CONFIRM,
        request.confirm_label.c_str()};
    const SDL_MessageBoxData box{flags_of(request),
                                 nullptr,
                                 request.title.c_str(),
                                 request.message.c_str(),
                                 request.question ? 2 : 1,
                                 request.question ? question_buttons.data() : &message_button,
                                 nullptr};
    // Matches neither button id, so a box closed without a choice cannot be taken for a
    // confirmation.
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "korvan: cannot show a dialog: %s\n", SDL_GetError());
        return FAILED;
    }
    // Closing the box without a button counts as cancel.
    return chosen == CONFIRM ? CONFIRMED : CANCELLED;
}

}  // namespace host
