#pragma once

#include <nlohmann/json.hpp>

namespace host {

// The dialog service through the system's message boxes. Both block their worker thread
// until the user answers, which is why they run on the pool.
class native_dialogs {
public:
    // {message, title, kind, okLabel, cancelLabel} → true when the confirm button was chosen.
    static bool ask(const nlohmann::json& args);
    // {message, title, kind, okLabel?} → returns when the dialog is dismissed.
    static void message(const nlohmann::json& args);
};

}  // namespace host
