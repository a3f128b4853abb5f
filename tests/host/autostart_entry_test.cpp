/*
 * Checks how the autostart entry is made and switched. desktop_exec_value quotes the program path,
 * autostart_entry_text puts the result into the text of the entry, and set_autostart writes or
 * removes that text at a given path and reports what changed. autostart_entry_path derives the
 * usual place from the environment, so its test replaces HOME and XDG_CONFIG_HOME for its
 * duration. The switching tests pass a path in a temporary folder instead.
 */
#include "host/autostart_entry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

// A raw program path and the exact value expected for it, outer quotes included.
struct ExecCase {
    std::string program;
    std::string exec;
};

class DesktopExecTest : public ::testing::TestWithParam<ExecCase> {};

// For example, a dollar sign first becomes \$ and then \\$. A percent sign is doubled instead,
// while spaces, signs such as ; or & and valid UTF-8 stay as they are within the quotes.
TEST_P(DesktopExecTest, QuotesThePathSoThatTheReaderGetsItBack) {
    EXPECT_EQ(desktop_exec_value(GetParam().program), GetParam().exec);
}

// Inside the quotes '"', '`', '$' and '\' take a backslash, and then the value's own escaping
// doubles every backslash: a literal backslash ends up as four.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecTest,
    ::testing::Values(ExecCase{"/usr/bin/korvan", R"("/usr/bin/korvan")"},
                      ExecCase{"/home/a b/Korvan.app/Contents/MacOS/korvan",
                               R"("/home/a b/Korvan.app/Contents/MacOS/korvan")"},
                      ExecCase{R"(/opt/say "hi"/korvan)", R"("/opt/say \\"hi\\"/korvan")"},
                      ExecCase{"/opt/`x`/korvan", R"("/opt/\\`x\\`/korvan")"},
                      ExecCase{"/opt/$HOME/korvan", R"("/opt/\\$HOME/korvan")"},
                      ExecCase{R"(/opt/a\b/korvan)", R"("/opt/a\\\\b/korvan")"},
                      // Not a field code: "%f" would be replaced by a file name.
                      ExecCase{"/opt/100%f/korvan", R"("/opt/100%%f/korvan")"},
                      ExecCase{"/opt/it's;<&>|*?#()~/korvan", R"("/opt/it's;<&>|*?#()~/korvan")"},
                      ExecCase{"/opt/caf\xC3\xA9/\xE2\x82\xAC/korvan",
                               "\"/opt/caf\xC3\xA9/\xE2\x82\xAC/korvan\""}));

TEST(DesktopExecRefusal, PathsAnEntryCannotCarryAreRefused) {
    // Line feed, tab and 0x7F are control characters. The other three are broken UTF-8: 0xFF
    // occurs in no valid sequence, a lone 0xC3 at the end lacks its second byte, and an opening
    // bracket cannot be that second byte.
    for (const std::string program : {"/opt/a\nb/korvan", "/opt/a\tb/korvan", "/opt/a\x7F/korvan",
                                      "/opt/\xFF/korvan", "/opt/caf\xC3", "/opt/\xC3(/korvan"}) {
        EXPECT_THROW(desktop_exec_value(program), std::invalid_argument) << program;
    }
}

TEST(AutostartEntryText, StartsTheProgramAsAGameWithItsIcon) {
    const std::string text = autostart_entry_text("/a b/korvan");
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    // The line breaks on both sides make the search match a whole line, so a longer value or key
    // does not pass.
    for (const char* line : {"\nType=Application\n", "\nName=Korvan\n", "\nExec=\"/a b/korvan\"\n",
                             "\nIcon=com.korvan.app\n", "\nCategories=Game;\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// Sets or unsets an environment variable for one test and puts the old value back.
class scoped_environment {
public:
    // A null value unsets the variable. The old value is copied into a string first, because the
    // pointer from getenv may not survive the change. The name is kept as a pointer and must
    // outlive this object.
    scoped_environment(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(variable)) {
            saved = old;
        }
        value != nullptr ? ::setenv(variable, value, 1) : ::unsetenv(variable);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~scoped_environment() { saved ? ::setenv(name, saved->c_str(), 1) : ::unsetenv(name); }
    // A copy would restore the old value a second time, possibly after a later change.
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST(AutostartEntryPath, FollowsXdgConfigHomeWhenItIsAbsolute) {
    // Fixed for the whole test, since three of the four cases fall back to the .config folder
    // below it.
    const scoped_environment home("HOME", "/home/player");
    const struct {
        const char* config_home;
        const char* expected;
    } cases[] = {
        {"/tmp/config", "/tmp/config/autostart/com.korvan.app.desktop"},
        {nullptr, "/home/player/.config/autostart/com.korvan.app.desktop"},
        {"", "/home/player/.config/autostart/com.korvan.app.desktop"},
        // A relative value is invalid and ignored.
        {"config", "/home/player/.config/autostart/com.korvan.app.desktop"},
    };
    for (const auto& test_case : cases) {
        // Created anew for each case and undone at the end of the pass, so no case sees the value
        // of another.
        const scoped_environment config("XDG_CONFIG_HOME", test_case.config_home);
        EXPECT_EQ(autostart_entry_path(), test_case.expected)
            << (test_case.config_home ? test_case.config_home : "(unset)");
    }
}

TEST(SetAutostart, EachSwitchDoesWhatItSaysAndRepeatingItChangesNothing) {
    const temp_folder folder;
    // The autostart folder does not exist yet: the first "on" makes it.
    const std::filesystem::path entry = folder.path() / "autostart" / "com.korvan.app.desktop";
    const std::filesystem::path first = "/opt/Korvan.app/Contents/MacOS/korvan";
    const std::filesystem::path moved = "/home/a b/Korvan.app/Contents/MacOS/korvan";
    // Each step starts from what the one before left behind, so their order matters. Step 3
    // repeats the same path and gives unchanged, while step 4 finds the entry with another path
    // and gives updated. Step 6 switches off what step 5 has already removed and gives absent.
    const struct {
        bool on;
        std::filesystem::path program;
        autostart_change expected;
    } steps[] = {
        {false, first, autostart_change::absent},   {true, first, autostart_change::added},
        {true, first, autostart_change::unchanged}, {true, moved, autostart_change::updated},
        {false, moved, autostart_change::removed},  {false, moved, autostart_change::absent},
        {true, first, autostart_change::added},
    };
    int step = 0;
    for (const auto& [on, program, expected] : steps) {
        ++step;
        EXPECT_EQ(set_autostart(on, entry, program), expected) << "step " << step;
        if (on) {
            // The content is compared after an unchanged step as well, so the reported result has
            // to agree with the file.
            EXPECT_EQ(read_text(entry), autostart_entry_text(program)) << "step " << step;
        } else {
            EXPECT_FALSE(std::filesystem::exists(entry)) << "step " << step;
        }
    }
    // Nothing but the entry: no temporary file is left beside it.
    std::vector<std::filesystem::path> files;
    // The last step switched autostart on, so exactly the entry itself is expected here.
    for (const auto& found : std::filesystem::directory_iterator(entry.parent_path())) {
        files.push_back(found.path());
    }
    EXPECT_EQ(files, std::vector<std::filesystem::path>{entry});
}

TEST(SetAutostart, AFolderInTheEntrysPlaceIsAnErrorNotAnEntry) {
    const temp_folder folder;
    const std::filesystem::path entry = folder.path() / "com.korvan.app.desktop";
    // The inner folder keeps the entry from being empty; std::filesystem::remove would delete an
    // empty folder without an error.
    std::filesystem::create_directories(entry / "inside");
    EXPECT_ANY_THROW(set_autostart(true, entry, "/opt/korvan"));
    EXPECT_ANY_THROW(set_autostart(false, entry, "/opt/korvan"));
    // Neither failed call may have removed or replaced what was there.
    EXPECT_TRUE(std::filesystem::is_directory(entry / "inside"));
}

}  // namespace
}  // namespace host
