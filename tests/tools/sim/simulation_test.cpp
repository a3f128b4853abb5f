#include "tools/sim/simulation.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/activity_monitor.hpp"
#include "host/activity_provider.hpp"
#include "tests/tools/sim/script_run_test.hpp"
#include "tools/sim/script_runner.hpp"

namespace sim {
namespace {

using nlohmann::json;

// Where START's text, its empty middle, the SOUND box and the "X" are on the title.
constexpr const char* START = "press 120 157\n";
constexpr const char* SOUND = "press 88 103\n";
constexpr const char* CLOSE_BUTTON = "press 224 12\n";

class SimulationTest : public testing::ScriptRunTest {
protected:
    SimulationTest() { seed = 7; }

    static std::vector<std::string> states(const std::vector<json>& events) {
        std::vector<std::string> names;
        for (const auto& event : only(events, "state")) {
            names.push_back(event["state"]);
        }
        return names;
    }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// How long after the last key the monitor announces false: the provider holds the activity
// for HOLD_SECONDS after the last poll that saw a key younger than RECENT_KEY_SECONDS, and
// polls come every ACTIVE_SLEEP while active.
constexpr double HOLD_MS = host::ActivityProvider::HOLD_SECONDS * 1000;
constexpr double LAST_SEEN_MS = host::ActivityProvider::RECENT_KEY_SECONDS * 1000;
constexpr double POLL_MS = host::activity_monitor::ACTIVE_SLEEP.count();

TEST_F(SimulationTest, TypingWalksStoppingIdlesAndTenIdleSecondsChangeTheScene) {
    const auto events = run(std::string(START) +
                            "activity true\n"
                            "wait 3000\n"
                            "activity false\n"
                            "wait 11700\n"
                            "state\n"
                            "wait 400\n"
                            "state\n");
    EXPECT_EQ(states(events), (std::vector<std::string>{"ACTIVE", "IDLE", "IDLE_SCENE"}));
    const auto changes = only(events, "state");
    EXPECT_EQ(changes[0]["t"], 0);
    // The real monitor and provider: the heroine stands once the hold after the last key ends.
    const double stoppedAt = 3000;
    const double idleAt = changes[1]["t"].get<double>();
    EXPECT_GE(idleAt, stoppedAt + HOLD_MS);
    EXPECT_LE(idleAt, stoppedAt + LAST_SEEN_MS + HOLD_MS + POLL_MS);
    const double idleFor = changes[2]["t"].get<double>() - idleAt;
    // Ten seconds of 60 Hz frames, the first of which began before she stood.
    EXPECT_GE(idleFor, 10000 - Simulation::FRAME_MS - 1);
    EXPECT_LE(idleFor, 10000);
    const auto snapshots = only(events, "snapshot");
    EXPECT_EQ(snapshots[0]["state"], "IDLE");
    EXPECT_EQ(snapshots[1]["state"], "IDLE_SCENE");
    // Walking drains 100 / 10800 of the battery a second, until she stands: the announcement
    // is delivered before the tick of the frame it arrives in.
    const double walkedMs = idleAt - Simulation::FRAME_MS;
    EXPECT_NEAR(snapshots[1]["stamina"].get<double>(), 100 - walkedMs / 1000 * 100 / 10800, 1e-6);
}

TEST_F(SimulationTest, ARepeatedFalseDoesNotRestartTheIdleTimer) {
    const auto events = run(std::string(START) +
                            "activity true\n"
                            "wait 100\n"
                            "activity false\n"
                            "wait 6000\n"
                            "activity false\n"
                            "wait 6100\n");
    EXPECT_EQ(states(events), (std::vector<std::string>{"ACTIVE", "IDLE", "IDLE_SCENE"}));
    const auto changes = only(events, "state");
    EXPECT_LE(changes[2]["t"].get<double>() - changes[1]["t"].get<double>(),
              10000 + Simulation::FRAME_MS + 1);
}

TEST_F(SimulationTest, ALateListenerHearsTheActivityWhenTheMonitorRepeatsIt) {
    // Announced at 0 while the title is shown; the monitor, which was idle, polls again at most
    // half a second later and then repeats the value every twentieth poll, two seconds apart
    // while active.
    const auto events = run("activity true\nwait 500\n" + std::string(START) + "wait 3000\n");
    const auto changes = only(events, "state");
    ASSERT_EQ(states(events), std::vector<std::string>{"ACTIVE"});
    EXPECT_GT(changes[0]["t"], 500);
    EXPECT_LE(changes[0]["t"], 500 + host::activity_monitor::IDLE_SLEEP.count() +
                                   host::activity_monitor::REPEAT_EVERY * POLL_MS);
}

TEST_F(SimulationTest, TheCloseButtonEndsAtItsLastPixel) {
    // In play the close button spans x 218 to 233 and y 6 to 21.
    const struct {
        const char* press;
        const char* call;
    } cases[] = {
        {"press 233 14\n", "close"},         {"press 234 14\n", "startDragging"},
        {"press 217 14\n", "startDragging"}, {"press 218 14\n", "close"},
        {"press 226 21\n", "close"},         {"press 226 22\n", "startDragging"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        const auto events = run(std::string(START) + "wait 200\n" + c.press + "wait 100\n");
        const auto calls = only(events, "host");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back()["call"], c.call);
    }
}

TEST_F(SimulationTest, APressOnStartsEmptyMiddleDragsTheWindowInsteadOfStarting) {
    const auto events = run("press 85 157\nwait 100\nstate\n");
    const auto calls = only(events, "host");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["call"], "startDragging");
    EXPECT_TRUE(states(events).empty());
    EXPECT_TRUE(only(events, "snapshot")[0]["state"].is_null());
}

TEST_F(SimulationTest, SecondaryAndChordedPressesDoNothing) {
    const auto events =
        run("press 20 100 secondary\npress 20 100 both\n"
            "press 120 157 secondary\npress 224 12 both\nstate\n");
    EXPECT_TRUE(only(events, "host").empty());
    EXPECT_TRUE(only(events, "snapshot")[0]["state"].is_null());
}

TEST_F(SimulationTest, TheSoundChoiceIsSavedOnlyByStart) {
    // First run: toggled, then closed with the "X": the file is created with the defaults.
    auto events = run(std::string(SOUND) + CLOSE_BUTTON + "state\n");
    EXPECT_EQ(only(events, "host").back()["call"], "close");
    EXPECT_TRUE(only(events, "store").empty());
    EXPECT_TRUE(only(events, "snapshot").empty()) << "the run ends with the window";
    ASSERT_TRUE(saveFile().is_object());
    EXPECT_EQ(saveFile()["soundEnabled"], true);
    EXPECT_EQ(saveFile()["stamina"], 100);

    // Second run: toggled, then START.
    events = run(std::string(SOUND) + START + "wait 200\n");
    const auto writes = only(events, "store");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["key"], "soundEnabled");
    EXPECT_EQ(writes[0]["value"], false);
    EXPECT_EQ(saveFile()["soundEnabled"], false);

    // Third run: the title starts with SOUND off; START alone saves false again.
    events = run(std::string(START));
    EXPECT_EQ(only(events, "store").at(0)["value"], false);
}

TEST_F(SimulationTest, ATickTakesItsDeltaAndALongFrameLosesTimeBeyondATenthOfASecond) {
    const auto events = run(std::string(START) +
                            "activity true\n"
                            "tick 6\n"
                            "state\n"
                            "tick 12\n"
                            "state\n");
    const auto snapshots = only(events, "snapshot");
    const double perTenth = 0.1 * 100 / 10800;
    EXPECT_NEAR(snapshots[0]["stamina"].get<double>(), 100 - perTenth, 1e-9);
    EXPECT_NEAR(snapshots[1]["stamina"].get<double>(), 100 - 2 * perTenth, 1e-9);
    EXPECT_EQ(snapshots[1]["t"], 300);
}

TEST_F(SimulationTest, ShotWritesTheFrameAsPng) {
    const auto picture = dataDir / "title.png";
    std::filesystem::create_directories(dataDir);
    run("shot " + picture.string() + "\n");
    std::ifstream in(picture, std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
}

TEST_F(SimulationTest, ScriptErrorsNameTheirLine) {
    const struct {
        std::string script;
        std::string message;
    } cases[] = {
        {"state\nfly 1 2\n", "script line 2: unknown command: fly"},
        {"wait -5\n", "script line 1: must not be negative: -5"},
        {"# comment only\n\nactivity maybe\n", "script line 3: activity is true or false"},
        {"press 1\n", "script line 1: \"press\" takes 2 to 3 argument(s)"},
        {"press 1 2 middle\n", "script line 1: buttons are primary, secondary or both"},
        {"tick 0\n", "script line 1: a tick moves time forwards"},
        {"tick -3\n", "script line 1: a tick moves time forwards: -3"},
        {"shot /nonexistent-folder/x.png\n", "script line 1: cannot write"},
        // Time is bounded: at most seven days a line, and only finite numbers.
        {"wait 604800001\n", "script line 1: a wait is at most 604800000 ms (7 days): 604800001"},
        {"wait 1e300\n", "script line 1: a wait is at most 604800000 ms"},
        {"wait nan\n", "script line 1: not a number: nan"},
        {"tick 36288001\n", "script line 1: a tick is at most 36288000 frames (7 days)"},
        {"tick inf\n", "script line 1: not a number: inf"},
        // Presses and moves fall on the 240 x 192 screen.
        {"press 240 100\n", "script line 1: 240 100 is outside the 240 x 192 screen"},
        {"press 10 192\n", "script line 1: 10 192 is outside the 240 x 192 screen"},
        {"press -0.5 10 secondary\n", "script line 1: -0.5 10 is outside"},
        {"move 120 -1\n", "script line 1: 120 -1 is outside"},
        {"move 1e9 5\n", "script line 1: 1e9 5 is outside"},
        // A line is at most 4096 bytes, whatever it holds.
        {"wait 1 #" + std::string(5000, 'x') + "\n", "script line 1: longer than 4096 bytes"},
        {std::string(5000, '\0'), "script line 1: longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        try {
            run(c.script);
            ADD_FAILURE() << "no error for " << c.script.substr(0, 40);
        } catch (const ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(SimulationTest, ErrorsQuoteAShortPrefixOfABadWordInPrintableCharacters) {
    const struct {
        std::string word;
        std::string shown;
    } cases[] = {
        {"fly", "fly"},
        {"\x1b[2J\x07", "\\x1B[2J\\x07"},
        {"caf\xC3\xA9\\", "caf\\xC3\\xA9\\x5C"},
        {std::string(40, 'a'), std::string(32, 'a') + "..."},
        {std::string(32, 'b'), std::string(32, 'b')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptRunner::quoted(c.word), c.shown);
        try {
            run(c.word + "\n");
            ADD_FAILURE() << "no error for " << c.shown;
        } catch (const ScriptError& error) {
            EXPECT_EQ(std::string(error.what()), "script line 1: unknown command: " + c.shown);
        }
    }
}

TEST_F(SimulationTest, TheLargestTickAndTheScreensLastPixelAreTaken) {
    const auto events = run("press 239.9 191.9\nmove 0 0\ntick 36288000\nstate\n");
    EXPECT_EQ(only(events, "snapshot").at(0)["t"], 604800000);
}

// The program itself: arguments, a script file, the data folder and the exit status.
TEST_F(SimulationTest, CommandLineRunsAScriptFileAgainstTheDataFolder) {
    // Fontconfig's own leak at exit would fail a sanitized child; the in-process cases above
    // cover the same code with that leak suppressed.
    const std::string program = std::string("ASAN_OPTIONS=detect_leaks=0 ") + KORVAN_SIM_PROGRAM;
    std::filesystem::create_directories(dataDir);
    const auto script = dataDir / "script.txt";
    std::ofstream(script) << "press 120 157  # START\nactivity true\nwait 50\nclose\n";
    const auto output = dataDir / "out.jsonl";
    const std::string command = program + " --seed 3 --data-dir " + dataDir.string() +
                                " --script " + script.string() + " > " + output.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream lines(output);
    std::vector<std::string> kinds;
    for (std::string line; std::getline(lines, line);) {
        kinds.push_back(json::parse(line)["event"]);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"store", "sound", "state"}));
    EXPECT_EQ(saveFile()["soundEnabled"], true);

    const std::string misuse = program + " --seed minus-one < /dev/null 2> /dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(misuse.c_str())), 2);
    const std::string badScript = "echo 'jump' | " + program + " 2> /dev/null > /dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(badScript.c_str())), 2);
}

TEST_F(SimulationTest, AScriptThatCannotBeReadEndsTheProgramWithStatusOne) {
    const std::string program = std::string("ASAN_OPTIONS=detect_leaks=0 ") + KORVAN_SIM_PROGRAM;
    std::filesystem::create_directories(dataDir);
    for (const std::filesystem::path& script : {dataDir / "missing.txt", dataDir}) {
        const std::string command = program + " --data-dir " + dataDir.string() + " --script " +
                                    script.string() + " > /dev/null 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << script;
    }
    // An endless script without line ends is refused at its first long line.
    const std::string endless =
        program + " --data-dir " + dataDir.string() + " --script /dev/zero > /dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(endless.c_str())), 2);
}

TEST_F(SimulationTest, TheRainIsHeardFromStartUnlessSoundWasSwitchedOff) {
    const auto heard = only(run(std::string(START) + "wait 1000\n"), "sound");
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0]["action"], "loop");
    EXPECT_EQ(heard[0]["path"], "./assets/sound/rain.mp3");
    EXPECT_EQ(heard[0]["volume"], 0.8);
    EXPECT_EQ(only(run(std::string(SOUND) + START + "wait 1000\n"), "sound"), std::vector<json>{});
}

// The output contract of the README: its example, and a script of ticks and input, give the
// recorded lines byte for byte.
TEST_F(SimulationTest, RecordedScriptsGiveTheirRecordedOutput) {
    const std::string program = std::string("ASAN_OPTIONS=detect_leaks=0 ") + KORVAN_SIM_PROGRAM;
    const char* source = std::getenv("KORVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path recorded = std::filesystem::path(source) / "tests/tools/sim/data";
    const struct {
        const char* script;
        const char* seed;
        const char* expected;
    } cases[] = {
        {"press 120 157\nactivity true\nwait 3000\nstate\n", "1", "readme_example.jsonl"},
        {"press 120 157\nactivity true\ntick 6\nstate\ntick 12\nstate\nwait 1000\n"
         "move 10 10\nkey Space\nstate\n",
         "5", "ticks_and_input.jsonl"},
    };
    std::filesystem::create_directories(dataDir);
    for (const auto& c : cases) {
        std::ofstream(dataDir / "script.txt") << c.script;
        const auto output = dataDir / "out.jsonl";
        const std::string command = program + " --seed " + c.seed + " < " +
                                    (dataDir / "script.txt").string() + " > " + output.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << c.expected;
        EXPECT_EQ(contents(output), contents(recorded / c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace sim
