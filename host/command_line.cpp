/*
 * Turns the argument list into one command_line_choice and builds the version and help texts.
 * Nothing is printed or carried out here: the result only names an action and carries the data for
 * it. Arguments that fit no accepted form become a refusal with a one-line reason, so a bad
 * command line is reported through the return value and not by an exception made here.
 */
#include "host/command_line.hpp"

namespace host {

command_line_choice read_command_line(const std::vector<std::string>& arguments) {
    using action = command_line_choice::action;
    if (arguments.empty()) {
        // The default choice means run. This return must stay ahead of front(), which needs a
        // non-empty vector.
        return {};
    }
    const std::string& first = arguments.front();
    if (arguments.size() == 1 && first == "--version") {
        return {.what = action::print_version};
    }
    if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
        return {.what = action::print_help};
    }
    // The lone forms have returned by now, so something follows the option: `--help x` is refused,
    // not treated as help.
    if (first == "--version" || first == "--help" || first == "-h") {
        return {.what = action::refuse, .error = "korvan: " + first + " takes no other argument"};
    }
    if (first == OWN_BOX_OPTION) {
        // The option itself is left out, because read_own_box_arguments counts only what follows
        // it.
        const std::vector<std::string> texts(arguments.begin() + 1, arguments.end());
        if (const std::optional<dialog_request> dialog = read_own_box_arguments(texts)) {
            return {.what = action::show_dialog_box, .dialog = *dialog};
        }
        return {.what = action::refuse,
                .error = "korvan: " + first + " takes the texts of a dialog"};
    }
    if (first == "--autostart") {
        // The comparison is exact: a missing word, an extra one or `ON` ends in the refusal below.
        if (arguments.size() == 2 && (arguments[1] == "on" || arguments[1] == "off")) {
            return {.what = action::set_autostart, .autostart = arguments[1] == "on"};
        }
        return {.what = action::refuse, .error = "korvan: --autostart takes 'on' or 'off'"};
    }
    return {.what = action::refuse, .error = "korvan: unknown option '" + first + "'"};
}

std::string version_line(std::string_view version) {
    return "korvan " + std::string(version);
}

std::string help_text() {
    return "usage: korvan [--version | --help | --autostart on|off]\n"
           "\n"
           "Options:\n"
           "  --version        print the version and exit\n"
           "  -h, --help       print this help and exit\n"
           "  --autostart on|off\n"
           "                   start Korvan with your desktop session, or no longer, and exit\n"
           "\n"
           "Environment:\n"
           "  KORVAN_SCALE     enlarge the window by a whole factor from 1 to 8\n"
           "  KORVAN_LOG       'debug' logs activity announcements and host calls\n"
           "  KORVAN_SEED      a decimal seed for the game's draws, to replay a run in tests\n"
           "  SDL_VIDEODRIVER  the video driver to use; needed to run without a display\n"
           "  XDG_DATA_HOME    where the save file is kept (com.korvan.app/save-data.json)\n"
           "  XDG_CONFIG_HOME  where --autostart writes autostart/com.korvan.app.desktop\n";
}

}  // namespace host
