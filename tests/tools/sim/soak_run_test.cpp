#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/script_run_test.hpp"
#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"
#include "tools/sim/soak_script.hpp"

namespace sim {
namespace {

using nlohmann::json;

constexpr double HOUR_MS = 3600 * 1000.0;

std::string soakScript(std::uint64_t seed, double hours) {
    std::ostringstream out;
    SoakScript(seed, out).write(hours);
    return out.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}

class SoakRunTest : public testing::ScriptRunTest {};

// A script lasts its hours, by less than its longest step beyond them, starts with START and
// ends with the close button; a seed replays it and another seed gives another.
TEST(SoakScriptTest, AScriptLastsItsHoursAndASeedReplaysIt) {
    const struct {
        std::uint64_t seed;
        double hours;
    } cases[] = {{1, 0.01}, {2, 0.5}, {3, 4}};
    for (const auto& c : cases) {
        const std::string script = soakScript(c.seed, c.hours);
        const std::vector<std::string> all = lines(script);
        ASSERT_GE(all.size(), 4U);
        EXPECT_EQ(all[1], "press 120 157") << c.seed;
        EXPECT_EQ(all.back(), "press 226 14") << c.seed;
        double waited = 0;
        for (const std::string& line : all) {
            if (line.rfind("wait ", 0) == 0) {
                waited += std::stod(line.substr(5));
            }
        }
        EXPECT_GE(waited, c.hours * HOUR_MS) << c.seed;
        // The longest step: a quarter of an hour's typing and then a break of 45 minutes.
        EXPECT_LT(waited, c.hours * HOUR_MS + 62 * 60 * 1000.0) << c.seed;
        EXPECT_EQ(soakScript(c.seed, c.hours), script) << c.seed;
        EXPECT_NE(soakScript(c.seed + 100, c.hours), script) << c.seed;
    }
}

// An hour of session run through the runner: every line is taken, the session reaches its
// end, and the presses land on the controls they aim at: the scene buttons, the shop's BUY,
// the room's radio, the overlay's switches and slider, and the close button. This seed's hour
// goes through all of them, over a save owning the radio.
TEST_F(SoakRunTest, AnHourOfSessionUsesTheControlsItPresses) {
    save({{"currency", 300000}, {"purchasedItems", {"radio", "pc"}}});
    const std::vector<json> events = run(soakScript(1, 1));

    std::set<std::string> states;
    for (const json& event : only(events, "state")) {
        states.insert(event["state"]);
    }
    std::multiset<std::string> stored;
    for (const json& event : only(events, "store")) {
        stored.insert(event["key"]);
    }
    std::set<std::string> heard;
    for (const json& event : only(events, "sound")) {
        if (event["action"] != "stop") {
            heard.insert(event["path"]);
        }
    }
    const std::vector<json> hostCalls = only(events, "host");

    for (const char* state : {"ACTIVE", "IDLE_SCENE", "BATTLE_SCENE", "ROOM_SCENE", "SHOP_SCENE"}) {
        EXPECT_TRUE(states.count(state)) << state;
    }
    for (const char* key : {"currency", "itemQuantities", "purchasedItems", "soundEnabled",
                            "volume", "alwaysOnTop"}) {
        EXPECT_TRUE(stored.count(key)) << key;
    }
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const std::string& path) {
        return path.find("/radio/") != std::string::npos;
    }));
    const std::vector<json> snapshots = only(events, "snapshot");
    ASSERT_EQ(snapshots.size(), 1U);
    EXPECT_GE(snapshots[0]["t"], HOUR_MS);
    ASSERT_FALSE(hostCalls.empty());
    EXPECT_EQ(hostCalls.back()["call"], "close");
}

// With sampling on, each whole virtual hour gives one "memory" event with a resident size, at
// the first frame that reaches it, also when one long frame passes several hours at once.
TEST_F(SoakRunTest, ResidentSizeIsLoggedAtEveryVirtualHour) {
    std::ostringstream out;
    {
        Simulation simulation({.seed = 1, .dataDir = dataDir, .drawEvery = 1, .sampleMemory = true},
                              out);
        std::istringstream script("press 120 157\nwait 1000\ntick 216000\ntick 432000\n");
        ScriptRunner(simulation).run(script);
        simulation.close();
    }
    std::vector<json> memory;
    for (const std::string& line : lines(out.str())) {
        const json event = json::parse(line);
        if (event["event"] == "memory") {
            memory.push_back(event);
        }
    }
    ASSERT_EQ(memory.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(memory[i]["hour"], i + 1);
        EXPECT_GT(memory[i]["rssKb"].get<std::int64_t>(), 0);
    }
    EXPECT_EQ(memory[0]["t"], HOUR_MS + 1000);
    EXPECT_EQ(memory[1]["t"], memory[2]["t"]);
}

// The program's soak options: a script is written for a seed and a number of hours, a run
// draws every N frames and samples its memory; wrong values end it with status 2.
TEST_F(SoakRunTest, CommandLineWritesSoakScriptsAndTakesTheSoakOptions) {
    const std::string program = std::string("ASAN_OPTIONS=detect_leaks=0 ") + KORVAN_SIM_PROGRAM;
    const struct {
        const char* arguments;
        int status;
    } cases[] = {
        {"--soak-script 4 0.02", 0},        {"--soak-script 4", 2},
        {"--soak-script 4 0", 2},           {"--soak-script 4 -1", 2},
        {"--soak-script 4 nan", 2},         {"--soak-script -4 1", 2},
        {"--soak-script 4 9000", 2},        {"--draw-every 1 --memory-every-hour < /dev/null", 0},
        {"--draw-every 0 < /dev/null", 2},  {"--draw-every 3601 < /dev/null", 2},
        {"--draw-every 2x < /dev/null", 2},
    };
    for (const auto& c : cases) {
        const std::string command = program + " " + c.arguments + " > /dev/null 2> /dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), c.status) << c.arguments;
    }
    const auto script = dataDir / "soak.txt";
    std::filesystem::create_directories(dataDir);
    ASSERT_EQ(std::system((program + " --soak-script 4 0.02 > " + script.string()).c_str()), 0);
    std::ifstream written(script);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), soakScript(4, 0.02));
}

}  // namespace
}  // namespace sim
