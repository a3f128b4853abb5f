/*
 * Follows a dialog from the service's JSON to an answer. from_service applies limits and defaults,
 * dialog_arguments turns the request into the argument list of one of three dialog programs, and
 * dialog_runner runs such a program and reads its exit status. The first tests compare requests
 * and lists without running a dialog. The later ones put shell scripts into a temporary folder and
 * give that folder to the runner as the place to search, so no real dialog opens.
 */
#include "host/dialog_runner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/command_line.hpp"
#include "host/dialog_request.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using nlohmann::json;

// Sets every field the tests use, so a default title or label appearing in a result would be an
// error.
const json UPDATE_QUESTION = {{"message", "New version 0.1.14 is available. Update now?"},
                              {"title", "Update Available"},
                              {"kind", "info"},
                              {"okLabel", "Update"},
                              {"cancelLabel", "Later"}};

struct ArgumentsCase {
    dialog_program program;
    json args;
    // A question has a confirming and a declining button; a message has only the first, so the
    // rows with false expect no cancel or no label.
    bool question;
    // Compared element by element, so the order of the arguments matters as well as their text.
    std::vector<std::string> expected;
};

class DialogArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(DialogArgumentsTest, EveryTextIsOneArgumentOfItsOwn) {
    const ArgumentsCase& c = GetParam();
    EXPECT_EQ(dialog_arguments(c.program, dialog_request::from_service(c.args, c.question)),
              c.expected);
}

// The rows also fix the defaults: without a title and labels, the warning question gets "Korvan",
// "OK" and "Cancel". Its kind moves into an icon name because --question already takes the place
// of the kind option. The kind "ERROR" gives --error, so case does not matter there.
INSTANTIATE_TEST_SUITE_P(
    Programs, DialogArgumentsTest,
    ::testing::Values(
        ArgumentsCase{dialog_program::zenity,
                      UPDATE_QUESTION,
                      true,
                      {"--question", "--title=Update Available",
                       "--text=New version 0.1.14 is available. Update now?", "--no-markup",
                       "--ok-label=Update", "--cancel-label=Later"}},
        // A text that looks like markup, an option or a shell command is shown as it is.
        ArgumentsCase{dialog_program::zenity,
                      {{"message", "Update failed: <b>--help</b> $(rm -rf ~) & \"x\""},
                       {"title", "Update Error"},
                       {"kind", "ERROR"}},
                      false,
                      {"--error", "--title=Update Error",
                       "--text=Update failed: <b>--help</b> $(rm -rf ~) & \"x\"", "--no-markup",
                       "--ok-label=OK"}},
        ArgumentsCase{dialog_program::zenity,
                      {{"message", "Careful"}, {"kind", "warning"}},
                      true,
                      {"--question", "--title=Korvan", "--text=Careful", "--no-markup",
                       "--ok-label=OK", "--cancel-label=Cancel", "--icon-name=dialog-warning"}},
        ArgumentsCase{dialog_program::kdialog,
                      UPDATE_QUESTION,
                      true,
                      {"--title=Update Available", "--yes-label=Update", "--no-label=Later",
                       "--yesno=New version 0.1.14 is available. Update now?"}},
        ArgumentsCase{
            dialog_program::kdialog,
            {{"message", "Update failed: no space"}, {"title", "Update Error"}, {"kind", "error"}},
            false,
            {"--title=Update Error", "--ok-label=OK", "--error=Update failed: no space"}},
        ArgumentsCase{dialog_program::own_box,
                      UPDATE_QUESTION,
                      true,
                      {"--dialog-box", "question", "info", "Update Available",
                       "New version 0.1.14 is available. Update now?", "Update", "Later"}}));

TEST(DialogRequest, TextsAreCutToTheirLimitsWithoutSplittingACharacter) {
    // "é" is two bytes: a cut that would fall inside it keeps the byte before it instead.
    const std::string long_message = std::string(dialog_request::MESSAGE_LIMIT - 1, 'a') + "é";
    const dialog_request request = dialog_request::from_service({{"message", long_message},
                                                                 {"title", std::string(500, 't')},
                                                                 {"okLabel", std::string(500, 'o')},
                                                                 {"cancelLabel", 7}},
                                                                true);
    // The input is MESSAGE_LIMIT + 1 bytes long. A cut at the limit would keep the first byte of
    // "é", so the character goes entirely and the result is one byte shorter than the limit.
    EXPECT_EQ(request.message, std::string(dialog_request::MESSAGE_LIMIT - 1, 'a'));
    EXPECT_EQ(request.title, std::string(dialog_request::TITLE_LIMIT, 't'));
    EXPECT_EQ(request.confirm_label, std::string(dialog_request::LABEL_LIMIT, 'o'));
    EXPECT_EQ(request.cancel_label, "Cancel");  // not a text: the default
    EXPECT_EQ(cut_text("abc", 3), "abc");
    // Limits count bytes, and each of these characters takes three. Five bytes hold the first
    // character and part of the second, so three bytes remain; two bytes hold no whole character,
    // so the text becomes empty.
    EXPECT_EQ(cut_text("日本", 5), "日");
    EXPECT_EQ(cut_text("日本", 2), "");
}

TEST(DialogRequest, TheOwnBoxReadsBackWhatItWasGiven) {
    const dialog_request sent = dialog_request::from_service(UPDATE_QUESTION, true);
    const std::vector<std::string> arguments = dialog_arguments(dialog_program::own_box, sent);
    // The own box is this program started again, so its argument list must pass through the
    // ordinary command line reader. Building the list anew from the parsed dialog and comparing
    // the two covers each value the list carries.
    const command_line_choice choice = read_command_line(arguments);
    ASSERT_EQ(choice.what, command_line_choice::action::show_dialog_box);
    EXPECT_EQ(dialog_arguments(dialog_program::own_box, choice.dialog), arguments);
    // Too few arguments are refused, and so is a list of the right length with "sing" where
    // "question" would stand.
    EXPECT_EQ(read_command_line({"--dialog-box", "question", "info"}).what,
              command_line_choice::action::refuse);
    EXPECT_EQ(read_command_line({"--dialog-box", "sing", "a", "b", "c", "d", "e"}).what,
              command_line_choice::action::refuse);
}

// Fake dialog programs in a folder of their own: each writes its arguments, one a line, to
// a file beside it and ends as its script says.
class DialogRunnerTest : public ::testing::Test {
protected:
    // Calling this again with the same name replaces the script, which lets one test go through
    // several endings with the same runner.
    void program(const std::string& name, const std::string& ending) {
        const std::filesystem::path file = folder.path() / name;
        // The quoted "$@" keeps an argument with spaces whole, and printf repeats its format for
        // each one. The output file is found through $0, so the working directory does not matter,
        // and a new run overwrites the old list.
        write_text(file, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/" + name +
                             ".args\"\n" + ending + "\n");
        ::chmod(file.c_str(), 0755);
    }
    std::string arguments_of(const std::string& name) const {
        return read_text(folder.path() / (name + ".args"));
    }

    temp_folder folder;
};

TEST_F(DialogRunnerTest, TheAnswerIsTheProgramsExitStatus) {
    dialog_runner dialogs("", folder.path().string());
    program("zenity", "exit 0");
    // Status 0 confirms and 1 declines. Other endings of zenity below must throw, so that a dialog
    // that failed is not mistaken for a "no".
    EXPECT_TRUE(dialogs.ask(UPDATE_QUESTION));
    program("zenity", "exit 1");
    EXPECT_FALSE(dialogs.ask(UPDATE_QUESTION));
    EXPECT_EQ(arguments_of("zenity"),
              "--question\n--title=Update Available\n--text=New version 0.1.14 is available. "
              "Update now?\n--no-markup\n--ok-label=Update\n--cancel-label=Later\n");
    program("zenity", "exit 255");
    EXPECT_THROW(dialogs.ask(UPDATE_QUESTION), std::runtime_error);
    // The script kills its own shell and so ends by a signal, without an exit status. A plain
    // message must report that too, although it has no answer to return.
    program("zenity", "kill -9 $$");
    EXPECT_THROW(dialogs.message(UPDATE_QUESTION), std::runtime_error);
}

TEST_F(DialogRunnerTest, ZenityIsPreferredThenKdialogThenTheOwnBox) {
    program("own", "exit 0");
    dialog_runner dialogs(folder.path() / "own", folder.path().string());
    EXPECT_TRUE(dialogs.ask(UPDATE_QUESTION));
    // 22 characters are the first two lines: 13 for "--dialog-box" and 9 for "question", newlines
    // included.
    EXPECT_EQ(arguments_of("own").substr(0, 22), "--dialog-box\nquestion\n");

    // The runner already exists when this script appears, and must still choose it over its own
    // box. The search therefore has to happen for each dialog and cannot be done once in the
    // constructor.
    program("kdialog", "exit 2");  // closed without a button
    EXPECT_FALSE(dialogs.ask(UPDATE_QUESTION));
    program("zenity", "exit 0");
    EXPECT_TRUE(dialogs.ask(UPDATE_QUESTION));

    // The folder "empty" is never created, so the search finds no program there. Being unable to
    // ask is an exception, not a refusal by the player.
    dialog_runner without_any("", (folder.path() / "empty").string());
    EXPECT_THROW(without_any.ask(UPDATE_QUESTION), std::runtime_error);
}

TEST_F(DialogRunnerTest, ClosingTheGameEndsTheOpenDialogAndRefusesAnother) {
    // The dialog's program and a child of its own, as SDL's box has one.
    program("zenity", "sleep 60 & echo $! > \"$(dirname \"$0\")/child\"; wait");
    dialog_runner dialogs("", folder.path().string());
    // ask blocks until the dialog ends, so it runs on a second thread while this one closes the
    // dialog.
    auto answer = std::async(std::launch::async, [&] { return dialogs.ask(UPDATE_QUESTION); });
    // The script writes this file after starting its background sleep, so once it exists the
    // dialog is running and has a child to clean up.
    while (!std::filesystem::exists(folder.path() / "child")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_THROW(dialogs.message(UPDATE_QUESTION), std::runtime_error);  // one at a time
    dialogs.close_all();
    // Left alone the script would wait 60 seconds, so an answer within 10 shows that close_all
    // ended it.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(answer.get(), std::runtime_error);
    const std::string child = read_text(folder.path() / "child");
    // echo ended the process id with a newline, which must not become part of the path.
    const std::filesystem::path child_proc = "/proc/" + child.substr(0, child.find('\n'));
    // A killed process keeps its /proc entry until it is reaped, which may happen a little later;
    // this allows up to 100 waits of 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && std::filesystem::exists(child_proc); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(std::filesystem::exists(child_proc)) << "the dialog's child outlived it";
    // Closing is final: the same runner refuses new dialogs even though the earlier one has gone.
    EXPECT_THROW(dialogs.ask(UPDATE_QUESTION), std::runtime_error);
}

}  // namespace
}  // namespace host
