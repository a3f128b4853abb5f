#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One dialog of the dialog service, its texts already cut to what a dialog can show.
struct dialog_request {
    // A question with two buttons, or a message with one.
    bool question = false;
    // "warning", "error" or anything else for information, compared without regard to case.
    std::string kind;
    std::string title;
    std::string message;
    std::string confirm_label;
    std::string cancel_label;

    static constexpr std::size_t TITLE_LIMIT = 100;
    static constexpr std::size_t MESSAGE_LIMIT = 1000;
    static constexpr std::size_t LABEL_LIMIT = 40;

    // From the service's arguments {message, title, kind, okLabel, cancelLabel}: missing texts
    // take their defaults and every text is cut to its limit.
    static dialog_request from_service(const nlohmann::json& args, bool question);

    // "warning", "error" or "info".
    std::string style() const;
};

// The programs that can show a dialog, in the order they are preferred.
enum class dialog_program { zenity, kdialog, own_box };

// The arguments after the program's name that show `request` with `program`. Every text is one
// argument of its own: none goes through a shell, and none can be read as an option.
std::vector<std::string> dialog_arguments(dialog_program program, const dialog_request& request);

// The option under which this program shows a dialog box itself (dialog_program::own_box).
inline constexpr std::string_view OWN_BOX_OPTION = "--dialog-box";

// The request that OWN_BOX_OPTION's arguments (those after the option) carry; none when they
// are not the ones dialog_arguments writes.
std::optional<dialog_request> read_own_box_arguments(const std::vector<std::string>& arguments);

// The first `limit` bytes of `text`, or fewer so that no character is split.
std::string cut_text(std::string_view text, std::size_t limit);

}  // namespace host
