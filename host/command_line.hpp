#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/dialog_request.hpp"

namespace host {

// What the command line asks the program to do before anything else starts.
struct command_line_choice {
    enum class action { run, print_version, print_help, set_autostart, show_dialog_box, refuse };
    action what = action::run;
    std::string error{};      // the one-line reason when `what` is refuse
    bool autostart = false;   // whether set_autostart turns it on
    dialog_request dialog{};  // what show_dialog_box shows
};

// Reads the arguments after the program name: --version, --help (also -h), --autostart on|off,
// or none; OWN_BOX_OPTION and its texts when the game shows a dialog box in a process of
// its own. A restart hands the same arguments on, so whatever starts the game also starts it
// again.
command_line_choice read_command_line(const std::vector<std::string>& arguments);

// "korvan 0.1.13"
std::string version_line(std::string_view version);

// The options and the environment variables the program reads, one per line.
std::string help_text();

}  // namespace host
