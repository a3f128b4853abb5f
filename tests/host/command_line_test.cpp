/*
 * Turns sample argument lists into choices and checks the version and help texts. The table at the
 * end of the parameterised part feeds read_command_line one list at a time, and a single test body
 * compares the action, the error text and the autostart flag of the result. The choice is plain
 * data, so nothing is started or printed here. The two text tests stand apart from the table and
 * share no state with it.
 */
#include "host/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using action = command_line_choice::action;

struct CommandLineCase {
    std::vector<std::string> arguments;
    action expected;
    // The whole message, program name included, so a changed wording fails the row; empty where no
    // refusal is expected.
    std::string error;
    // Has a default so that rows about other options can leave it out. It is compared in those
    // rows too, so a refusal such as {"--autostart", "ON"} must leave the flag false.
    bool autostart = false;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesWhatTheArgumentsAskFor) {
    const CommandLineCase& test_case = GetParam();
    const command_line_choice choice = read_command_line(test_case.arguments);
    EXPECT_EQ(choice.what, test_case.expected);
    EXPECT_EQ(choice.error, test_case.error);
    EXPECT_EQ(choice.autostart, test_case.autostart);
}

// Arguments are judged from the left: {"x", "--version"} complains about x, while {"--help",
// "--version"} knows the first word and complains that something follows it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        // No arguments starts the game, and a restart hands on the same none.
        CommandLineCase{{}, action::run, ""},
        CommandLineCase{{"--version"}, action::print_version, ""},
        CommandLineCase{{"--help"}, action::print_help, ""},
        CommandLineCase{{"-h"}, action::print_help, ""},
        CommandLineCase{{"--verbose"}, action::refuse, "korvan: unknown option '--verbose'"},
        CommandLineCase{{"-v"}, action::refuse, "korvan: unknown option '-v'"},
        // Not an option at all, and no prefix matching of long options.
        CommandLineCase{{"save.json"}, action::refuse, "korvan: unknown option 'save.json'"},
        CommandLineCase{{"--vers"}, action::refuse, "korvan: unknown option '--vers'"},
        CommandLineCase{{"--VERSION"}, action::refuse, "korvan: unknown option '--VERSION'"},
        CommandLineCase{{""}, action::refuse, "korvan: unknown option ''"},
        // An option followed by something else is not half obeyed.
        CommandLineCase{
            {"--version", "x"}, action::refuse, "korvan: --version takes no other argument"},
        CommandLineCase{
            {"--help", "--version"}, action::refuse, "korvan: --help takes no other argument"},
        CommandLineCase{{"x", "--version"}, action::refuse, "korvan: unknown option 'x'"},
        CommandLineCase{{"--autostart", "on"}, action::set_autostart, "", true},
        CommandLineCase{{"--autostart", "off"}, action::set_autostart, "", false},
        // Exactly one of the two words, nothing after it.
        CommandLineCase{{"--autostart"}, action::refuse, "korvan: --autostart takes 'on' or 'off'"},
        CommandLineCase{
            {"--autostart", "ON"}, action::refuse, "korvan: --autostart takes 'on' or 'off'"},
        CommandLineCase{
            {"--autostart", "yes"}, action::refuse, "korvan: --autostart takes 'on' or 'off'"},
        CommandLineCase{{"--autostart", "on", "off"},
                        action::refuse,
                        "korvan: --autostart takes 'on' or 'off'"},
        CommandLineCase{
            {"--autostart=on"}, action::refuse, "korvan: unknown option '--autostart=on'"},
        CommandLineCase{{"on", "--autostart"}, action::refuse, "korvan: unknown option 'on'"}));

TEST(CommandLineText, VersionLineNamesTheProgram) {
    EXPECT_EQ(version_line("0.1.13"), "korvan 0.1.13");
}

// Looks only for the names, so the wording and layout of the help can change freely. The name is
// added to a failure because the loop would not tell which one is absent.
TEST(CommandLineText, HelpNamesEveryOptionAndEnvironmentVariable) {
    const std::string help = help_text();
    for (const char* name :
         {"--version", "--help", "--autostart", "KORVAN_SCALE", "KORVAN_LOG", "KORVAN_SEED",
          "SDL_VIDEODRIVER", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace host
