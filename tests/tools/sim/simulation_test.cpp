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

#include "tools/sim/script_runner.hpp"

namespace sim {
namespace {

using nlohmann::json;

// Where START's text, its empty middle, the SOUND box and the "X" are on the title.
constexpr const char* START = "press 120 157\n";
constexpr const char* SOUND = "press 88 103\n";
constexpr const char* CLOSE_BUTTON = "press 224 12\n";

class SimulationTest : public ::testing::Test {
protected:
    SimulationTest() {
        dataDir = std::filesystem::temp_directory_path() /
                  ("korvan-sim-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
    }
    ~SimulationTest() override { std::filesystem::remove_all(dataDir); }

    // Runs a script to its end in a fresh process-like run and returns its events.
    std::vector<json> run(const std::string& script) {
        std::ostringstream out;
        {
            Simulation simulation({.seed = 7, .dataDir = dataDir}, out);
            std::istringstream in(script);
            ScriptRunner(simulation).run(in);
            simulation.close();
        }
        std::vector<json> events;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            events.push_back(json::parse(line));
        }
        return events;
    }

    static std::vector<json> only(const std::vector<json>& events, const std::string& kind) {
        std::vector<json> matching;
        for (const auto& event : events) {
            if (event["event"] == kind) {
                matching.push_back(event);
            }
        }
        return matching;
    }

    static std::vector<std::string> states(const std::vector<json>& events) {
        std::vector<std::string> names;
        for (const auto& event : only(events, "state")) {
            names.push_back(event["state"]);
        }
        return names;
    }

    json saveFile() const {
        std::ifstream in(dataDir / "com.korvan.app" / "save-data.json");
        return in ? json::parse(in) : json();
    }

    std::filesystem::path dataDir;
};

TEST_F(SimulationTest, TypingWalksStoppingIdlesAndTenIdleSecondsChangeTheScene) {
    const auto events = run(std::string(START) +
                            "activity true\n"
                            "wait 3000\n"
                            "activity false\n"
                            "wait 9900\n"
                            "state\n"
                            "wait 200\n"
                            "state\n");
    EXPECT_EQ(states(events), (std::vector<std::string>{"ACTIVE", "IDLE", "IDLE_SCENE"}));
    const auto changes = only(events, "state");
    EXPECT_EQ(changes[1]["t"].get<double>() - changes[0]["t"].get<double>(), 3000);
    const double idleFor = changes[2]["t"].get<double>() - changes[1]["t"].get<double>();
    // Ten seconds of 60 Hz frames, give or take the frame that crosses the line.
    EXPECT_GE(idleFor, 10000);
    EXPECT_LE(idleFor, 10000 + Simulation::FRAME_MS + 1);
    const auto snapshots = only(events, "snapshot");
    EXPECT_EQ(snapshots[0]["state"], "IDLE");
    EXPECT_EQ(snapshots[1]["state"], "IDLE_SCENE");
    // Three seconds of walking drain 3 × 100 / 10800 of the battery.
    EXPECT_NEAR(snapshots[1]["stamina"].get<double>(), 100 - 300.0 / 10800, 1e-6);
}

TEST_F(SimulationTest, ARepeatedFalseDoesNotRestartTheIdleTimer) {
    const auto events = run(std::string(START) +
                            "activity true\n"
                            "wait 100\n"
                            "activity false\n"
                            "wait 6000\n"
                            "activity false\n"
                            "wait 4100\n");
    EXPECT_EQ(states(events), (std::vector<std::string>{"ACTIVE", "IDLE", "IDLE_SCENE"}));
}

TEST_F(SimulationTest, ALateListenerHearsTheActivityWhenTheMonitorRepeatsIt) {
    // Announced at 0 while the title is shown; repeated every twentieth poll, which is at most
    // two seconds later while active.
    const auto events = run("activity true\nwait 500\n" + std::string(START) + "wait 2000\n");
    const auto changes = only(events, "state");
    ASSERT_EQ(states(events), std::vector<std::string>{"ACTIVE"});
    EXPECT_GT(changes[0]["t"], 500);
    EXPECT_LE(changes[0]["t"], 2000);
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
        const char* script;
        const char* message;
    } cases[] = {
        {"state\nfly 1 2\n", "script line 2: unknown command: fly"},
        {"wait -5\n", "script line 1: must not be negative: -5"},
        {"# comment only\n\nactivity maybe\n", "script line 3: activity is true or false"},
        {"press 1\n", "script line 1: \"press\" takes 2 to 3 argument(s)"},
        {"press 1 2 middle\n", "script line 1: buttons are primary, secondary or both"},
        {"tick 0\n", "script line 1: a tick moves time forwards"},
        {"shot /nonexistent-folder/x.png\n", "script line 1: cannot write"},
    };
    for (const auto& c : cases) {
        try {
            run(c.script);
            ADD_FAILURE() << "no error for " << c.script;
        } catch (const ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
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
    EXPECT_EQ(kinds, (std::vector<std::string>{"store", "state"}));
    EXPECT_EQ(saveFile()["soundEnabled"], true);

    const std::string misuse = program + " --seed minus-one < /dev/null 2> /dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(misuse.c_str())), 2);
    const std::string badScript = "echo 'jump' | " + program + " 2> /dev/null > /dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(badScript.c_str())), 2);
}

}  // namespace
}  // namespace sim
