#include "host/native_dialogs.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

namespace host {

namespace {

constexpr int CANCEL = 0;
constexpr int CONFIRM = 1;

Uint32 style_of(std::string kind) {
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (kind == "warning") {
        return SDL_MESSAGEBOX_WARNING;
    }
    if (kind == "error") {
        return SDL_MESSAGEBOX_ERROR;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

std::string text(const nlohmann::json& args, const char* key, const char* fallback) {
    const auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : fallback;
}

int show(const nlohmann::json& args, const SDL_MessageBoxButtonData* buttons, int count) {
    const std::string title = text(args, "title", "Korvan");
    const std::string message = text(args, "message", "");
    const SDL_MessageBoxData box{style_of(text(args, "kind", "info")),
                                 nullptr,
                                 title.c_str(),
                                 message.c_str(),
                                 count,
                                 buttons,
                                 nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        throw std::runtime_error(std::string("cannot show a dialog: ") + SDL_GetError());
    }
    return chosen;
}

}  // namespace

bool native_dialogs::ask(const nlohmann::json& args) {
    const std::string confirm = text(args, "okLabel", "OK");
    const std::string cancel = text(args, "cancelLabel", "Cancel");
    const std::array<SDL_MessageBoxButtonData, 2> buttons{{
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CANCEL, cancel.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, CONFIRM, confirm.c_str()},
    }};
    // Closing the dialog without a button counts as cancel.
    return show(args, buttons.data(), static_cast<int>(buttons.size())) == CONFIRM;
}

void native_dialogs::message(const nlohmann::json& args) {
    const std::string label = text(args, "okLabel", "OK");
    const SDL_MessageBoxButtonData button{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CONFIRM,
        label.c_str()};
    show(args, &button, 1);
}

}  // namespace host
