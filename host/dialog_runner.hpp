#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/dialog_request.hpp"

namespace host {

// The dialog service: each dialog is a program of its own, so that it never holds up the game,
// however long it waits for its answer. The desktop's own dialog program is preferred (zenity,
// then kdialog, found on PATH); without either, this program shows SDL's message box in a
// process of its own (OWN_BOX_OPTION). One dialog is open at a time; closing the game ends it.
// ask and message block the calling worker until the dialog is answered.
class dialog_runner {
public:
    // `own_program`: this program's executable; `search_path`: where dialog programs are looked
    // for, as PATH lists folders (PATH itself when not given).
    explicit dialog_runner(std::filesystem::path own_program,
                           std::optional<std::string> search_path = std::nullopt);
    ~dialog_runner();
    dialog_runner(const dialog_runner&) = delete;
    dialog_runner& operator=(const dialog_runner&) = delete;

    // {message, title, kind, okLabel, cancelLabel} → true when the confirm button was chosen,
    // false for the cancel button, Escape or the dialog's own close button. Throws
    // std::runtime_error when the dialog cannot be shown, another one is open, or it was
    // ended by close_all.
    bool ask(const nlohmann::json& args);
    // {message, title, kind, okLabel?} → returns when the dialog is dismissed; throws as ask.
    void message(const nlohmann::json& args);

    // Ends the open dialog, if any, and refuses every later one: the game is closing.
    void close_all();

private:
    // The program's exit status once it has ended.
    int run(const dialog_request& request);

    std::filesystem::path own_program_;
    std::optional<std::string> search_path_;
    std::mutex lock_;
    // The open dialog's process group.
    std::optional<pid_t> open_;
    bool closed_ = false;
};

}  // namespace host
