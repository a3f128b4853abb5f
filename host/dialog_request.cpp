/*
 * Turns the dialog service's JSON into a request with bounded texts, then turns that request into
 * the arguments of whichever program shows it. For the program's own box the list is purely
 * positional, and read_own_box_arguments parses it back in the new process, so the two must change
 * together. The kind travels as it was given, apart from the cut, and is narrowed to one of three
 * styles only when a zenity or kdialog list is built.
 */
#include "host/dialog_request.hpp"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

// A missing key, a value that is not a string and arguments that are not an object all give the
// fallback, so odd input from the service does not throw here.
std::string text(const nlohmann::json& args, const char* key, const char* fallback,
                 std::size_t limit) {
    const auto found = args.find(key);
    return cut_text(
        found != args.end() && found->is_string() ? found->get<std::string>() : fallback, limit);
}

// In UTF-8 each byte of a character after its first has the form 10xxxxxx, so the top two bits
// decide.
bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Values are joined to their option with '=', so a title of `--x` becomes `--title=--x` and stays
// a value.
std::vector<std::string> zenity_arguments(const dialog_request& request) {
    const std::string style = request.style();
    // --no-markup: the texts are shown as they are, never read as markup.
    std::vector<std::string> arguments{"--title=" + request.title, "--text=" + request.message,
                                       "--no-markup", "--ok-label=" + request.confirm_label};
    if (request.question) {
        // Return chooses the confirm button, which zenity makes the default; Escape cancels.
        arguments.insert(arguments.begin(), "--question");
        arguments.push_back("--cancel-label=" + request.cancel_label);
        // A question is always the --question dialog, so a warning or error can show only through
        // its icon.
        if (style != "info") {
            arguments.push_back("--icon-name=dialog-" + style);
        }
    } else {
        arguments.insert(arguments.begin(), "--" + style);
    }
    return arguments;
}

std::vector<std::string> kdialog_arguments(const dialog_request& request) {
    const std::string style = request.style();
    // Warning and error questions share --warningyesno; only messages tell the two apart.
    if (request.question) {
        return {"--title=" + request.title, "--yes-label=" + request.confirm_label,
                "--no-label=" + request.cancel_label,
                (style == "info" ? "--yesno=" : "--warningyesno=") + request.message};
    }
    const std::string box = style == "error"     ? "--error="
                            : style == "warning" ? "--sorry="
                                                 : "--msgbox=";
    return {"--title=" + request.title, "--ok-label=" + request.confirm_label,
            box + request.message};
}

}  // namespace

dialog_request dialog_request::from_service(const nlohmann::json& args, bool question) {
    dialog_request request;
    request.question = question;
    request.kind = text(args, "kind", "info", LABEL_LIMIT);
    request.title = text(args, "title", "Korvan", TITLE_LIMIT);
    request.message = text(args, "message", "", MESSAGE_LIMIT);
    request.confirm_label = text(args, "okLabel", "OK", LABEL_LIMIT);
    // A message has no cancel button. Its empty label is still passed to the own box, which keeps
    // the argument count fixed.
    request.cancel_label = question ? text(args, "cancelLabel", "Cancel", LABEL_LIMIT) : "";
    return request;
}

std::string dialog_request::style() const {
    std::string lower = kind;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold in non-ASCII text.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "warning" || lower == "error" ? lower : "info";
}

std::vector<std::string> dialog_arguments(dialog_program program, const dialog_request& request) {
    switch (program) {
        case dialog_program::zenity:
            return zenity_arguments(request);
        case dialog_program::kdialog:
            return kdialog_arguments(request);
        case dialog_program::own_box:
            return {std::string(OWN_BOX_OPTION),
                    request.question ? "question" : "message",
                    request.kind,
                    request.title,
                    request.message,
                    request.confirm_label,
                    request.cancel_label};
    }
    return {};
}

std::optional<dialog_request> read_own_box_arguments(const std::vector<std::string>& arguments) {
    // Six are the mode word and five texts. Empty texts count too, such as a message's cancel
    // label.
    if (arguments.size() != 6 || (arguments[0] != "question" && arguments[0] != "message")) {
        return std::nullopt;
    }
    return dialog_request{.question = arguments[0] == "question",
                          .kind = arguments[1],
                          .title = arguments[2],
                          .message = arguments[3],
                          .confirm_label = arguments[4],
                          .cancel_label = arguments[5]};
}

std::string cut_text(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    // text[end] is the first byte left out. If it continues a character, the cut moves back to
    // that character's first byte, which is dropped as well: "abcé" is 5 bytes, so a limit of 4
    // gives "abc".
    std::size_t end = limit;
    while (end > 0 && is_continuation_byte(text[end])) {
        --end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace host
