#pragma once

#include <nlohmann/json.hpp>

namespace host {

// The dialog service through the system's message boxes. Both must be called on the main
// thread, as SDL requires, and block it until the user answers.
class native_dialogs {
public:
    // {message, title, kind, okLabel, cancelLabel} → true when the confirm button was chosen.
    static bool ask(const nlohmann::json& args);
    // {message, title, kind, okLabel?} → returns when the dialog is dismissed.
    static void message(const nlohmann::json& args);
};

}  // namespace host
