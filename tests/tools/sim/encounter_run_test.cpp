// Long runs of typing through the runner with the shipped content: what the encounters cost,
// pay and last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {
namespace {

using nlohmann::json;

constexpr double FRAME_MS = Simulation::FRAME_MS;

// What each enemy kind is worth; every range is inclusive at both ends.
struct KindRow {
    int spawnWeight;
    double loseChance;
    std::int64_t rewardMin, rewardMax;
    std::int64_t jackpotMin, jackpotMax;
    std::int64_t penaltyMin, penaltyMax;
};

constexpr std::array<KindRow, 5> KINDS{{
    {35, 0.05, 10, 30, 500, 1000, 5, 15},
    {28, 0.1, 20, 50, 500, 1000, 10, 25},
    {20, 0.15, 40, 80, 500, 1000, 15, 35},
    {12, 0.2, 60, 120, 500, 1000, 25, 50},
    {5, 0.3, 100, 200, 1000, 2000, 40, 80},
}};

const KindRow& kindRow(int enemy) {
    return KINDS.at(static_cast<std::size_t>(enemy - 1));
}

// One encounter as the runner reported it: the enemy, when the fight was set up, when the
// battle began, and when and how its result was applied.
struct Encounter {
    int enemy = 0;
    double setUpAt = 0;
    std::optional<double> battleAt;
    std::optional<double> resultAt;
    bool won = false;
    std::int64_t change = 0;
};

// A run of START then typing for as long as the battery lasts, with a fresh save.
struct TypingRun {
    std::int64_t startBalance = 0;
    std::int64_t savedBalance = 0;
    std::vector<Encounter> encounters;
};

// Fifty minutes of typing: the battery runs out at about that time, after some sixty
// encounters; the room it ends in would add nothing.
constexpr const char* TYPING_SCRIPT =
    "press 120 157\n"
    "state\n"
    "activity true\n"
    "wait 3000000\n";

std::vector<Encounter> encountersOf(const std::vector<json>& events) {
    std::vector<Encounter> found;
    for (const json& event : events) {
        const double t = event["t"].get<double>();
        if (event["event"] == "encounter") {
            found.emplace_back();
            found.back().enemy = event["enemy"].get<int>();
            found.back().setUpAt = t;
        } else if (found.empty()) {
            continue;
        } else if (event["event"] == "state" && event["state"] == "BATTLE_SCENE") {
            found.back().battleAt = t;
        } else if (event["event"] == "battle") {
            EXPECT_FALSE(found.back().resultAt) << "a second result for one encounter at " << t;
            found.back().resultAt = t;
            found.back().won = event["won"].get<bool>();
            found.back().change = event["change"].get<std::int64_t>();
        }
    }
    return found;
}

TypingRun typeUntilTheBatteryIsEmpty(std::uint64_t seed) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() /
        ("korvan-encounter-run-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::remove_all(dataDir);
    std::ostringstream out;
    {
        Simulation simulation({.seed = seed, .dataDir = dataDir}, out);
        std::istringstream script(TYPING_SCRIPT);
        ScriptRunner(simulation).run(script);
        simulation.close();
    }
    std::vector<json> events;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        events.push_back(json::parse(line));
    }
    TypingRun run;
    for (const json& event : events) {
        if (event["event"] == "snapshot") {
            run.startBalance = event["currency"].get<std::int64_t>();
            break;
        }
    }
    run.encounters = encountersOf(events);
    std::ifstream saved(dataDir / "com.korvan.app" / "save-data.json");
    run.savedBalance = json::parse(saved)["currency"].get<std::int64_t>();
    std::filesystem::remove_all(dataDir);
    return run;
}

class EncounterRunTest : public ::testing::Test {
protected:
    // Several seeds, because one battery lasts only some sixty encounters and the room has no
    // way out in a script that cannot see when she collapsed.
    static void SetUpTestSuite() {
        runs = new std::vector<TypingRun>;
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            runs->push_back(typeUntilTheBatteryIsEmpty(seed));
        }
    }
    static void TearDownTestSuite() {
        delete runs;
        runs = nullptr;
    }

    // Every encounter whose result was applied, from every run.
    static std::vector<Encounter> fought() {
        std::vector<Encounter> all;
        for (const TypingRun& run : *runs) {
            for (const Encounter& encounter : run.encounters) {
                if (encounter.resultAt) {
                    all.push_back(encounter);
                }
            }
        }
        return all;
    }

    static std::vector<TypingRun>* runs;
};

std::vector<TypingRun>* EncounterRunTest::runs = nullptr;

TEST_F(EncounterRunTest, EveryKindAppearsInProportionToItsSpawnWeight) {
    std::array<double, 5> seen{};
    for (const Encounter& encounter : fought()) {
        ASSERT_GE(encounter.enemy, 1);
        ASSERT_LE(encounter.enemy, 5);
        seen[static_cast<std::size_t>(encounter.enemy - 1)] += 1;
    }
    const double total = static_cast<double>(fought().size());
    ASSERT_GE(total, 200) << "too few encounters to judge";
    double chiSquare = 0;
    for (std::size_t kind = 0; kind < KINDS.size(); ++kind) {
        EXPECT_GT(seen[kind], 0) << "kind " << kind + 1 << " never appeared";
        const double expected = total * KINDS[kind].spawnWeight / 100;
        chiSquare += (seen[kind] - expected) * (seen[kind] - expected) / expected;
    }
    // Four degrees of freedom: 25 is passed by chance about once in twenty thousand runs,
    // while a choice off by one kind or an equal chance for each gives well over a hundred.
    EXPECT_LT(chiSquare, 25) << "encounters per kind: " << seen[0] << " " << seen[1] << " "
                             << seen[2] << " " << seen[3] << " " << seen[4];
}

TEST_F(EncounterRunTest, EachKindBeatsTheHeroineAsOftenAsItsLoseChance) {
    std::array<double, 5> fights{};
    std::array<double, 5> losses{};
    for (const Encounter& encounter : fought()) {
        const auto kind = static_cast<std::size_t>(encounter.enemy - 1);
        fights[kind] += 1;
        losses[kind] += encounter.won ? 0 : 1;
    }
    double allLosses = 0;
    double allExpected = 0;
    double allVariance = 0;
    for (std::size_t kind = 0; kind < KINDS.size(); ++kind) {
        const double p = KINDS[kind].loseChance;
        const double expected = fights[kind] * p;
        const double variance = fights[kind] * p * (1 - p);
        // Four standard deviations and one more fight: generous for any seed, while a win
        // chance taken for the lose chance is off by dozens.
        EXPECT_NEAR(losses[kind], expected, 4 * std::sqrt(variance) + 1)
            << "kind " << kind + 1 << ": " << losses[kind] << " lost of " << fights[kind];
        allLosses += losses[kind];
        allExpected += expected;
        allVariance += variance;
    }
    // All kinds together tell lose chances that are twice what they should be.
    EXPECT_NEAR(allLosses, allExpected, 4 * std::sqrt(allVariance) + 1)
        << allLosses << " fights lost";
}

TEST_F(EncounterRunTest, EveryChangeLiesInItsKindsRangeAndNeverTakesTheBalanceBelowZero) {
    for (const TypingRun& run : *runs) {
        std::int64_t balance = run.startBalance;
        for (const Encounter& encounter : run.encounters) {
            if (!encounter.resultAt) {
                continue;
            }
            const KindRow& row = kindRow(encounter.enemy);
            const std::int64_t change = encounter.change;
            if (encounter.won) {
                const bool reward = change >= row.rewardMin && change <= row.rewardMax;
                const bool jackpot = change >= row.jackpotMin && change <= row.jackpotMax;
                EXPECT_TRUE(reward || jackpot) << "kind " << encounter.enemy << " paid " << change
                                               << " at " << *encounter.resultAt;
            } else {
                // A balance that cannot pay the whole penalty pays what it has.
                EXPECT_LE(-change, std::min(row.penaltyMax, balance))
                    << "kind " << encounter.enemy << " took " << -change << " of " << balance;
                EXPECT_GE(-change, std::min(row.penaltyMin, balance))
                    << "kind " << encounter.enemy << " took " << -change << " of " << balance;
            }
            balance += change;
            EXPECT_GE(balance, 0);
        }
    }
}

TEST_F(EncounterRunTest, TheSavedBalanceIsTheStartPlusEveryAppliedChange) {
    for (const TypingRun& run : *runs) {
        std::int64_t sum = 0;
        for (const Encounter& encounter : run.encounters) {
            sum += encounter.change;
        }
        EXPECT_EQ(run.savedBalance, run.startBalance + sum);
    }
}

// With typing from the start, each line takes 50 ms a character and then 2000 ms. The tick that
// completes a line already counts towards its 2000 ms, so each of the three lines may end up to
// a frame early; the enemy's face may take a frame to load.
TEST_F(EncounterRunTest, EachShippedDialogueLastsFiftyMillisecondsACharacterAndTwoSecondsALine) {
    struct Dialogue {
        const char* firstLine;
        int characters;
        double nominalMs;
    };
    const std::array<Dialogue, 5> dialogues{{
        {"So you're the one...", 34, 7700},
        {"You shall not pass!", 36, 7800},
        {"Found you!", 26, 7300},
        {"Give me your money!", 55, 8750},
        {"...", 22, 7100},
    }};
    // Times are logged in whole milliseconds.
    const double early = 3 * FRAME_MS + 1;
    const double late = FRAME_MS + 1;
    std::array<int, 5> seen{};
    for (const Encounter& encounter : fought()) {
        const double lasted = *encounter.battleAt - encounter.setUpAt;
        const auto match =
            std::find_if(dialogues.begin(), dialogues.end(), [&](const Dialogue& dialogue) {
                return lasted >= dialogue.nominalMs - early && lasted <= dialogue.nominalMs + late;
            });
        ASSERT_NE(match, dialogues.end())
            << "a dialogue of " << lasted << " ms from " << encounter.setUpAt;
        ++seen[static_cast<std::size_t>(match - dialogues.begin())];
    }
    // Dialogue 5 is the shortest at 7.1 s, dialogue 4 the longest at 8.75 s.
    for (std::size_t index = 0; index < dialogues.size(); ++index) {
        EXPECT_GT(seen[index], 0) << "never measured: \"" << dialogues[index].firstLine << "\"";
    }
}

// From the start of the fight: a 2 s stand-off, a quarter of a second's approach, the
// heroine's 2.67 s attack and a 0.5 s pause, then the enemy's 7- to 9-frame fall (1.17 s to
// 1.5 s) or her 13-frame fall (2.17 s), and a last second. Give or take three frames: the tick
// that starts the fight already counts, and the ends of animations and pauses fall between
// ticks.
TEST_F(EncounterRunTest,
       AWonFightLastsSevenPointSixToSevenPointNineSecondsAndALostOneEightPointSix) {
    const double slack = 3 * FRAME_MS + 1;
    int won = 0;
    int lost = 0;
    for (const Encounter& encounter : fought()) {
        const double lasted = *encounter.resultAt - *encounter.battleAt;
        if (encounter.won) {
            ++won;
            EXPECT_GE(lasted, 7600 - slack) << "a won fight at " << *encounter.battleAt;
            EXPECT_LE(lasted, 7933 + slack) << "a won fight at " << *encounter.battleAt;
        } else {
            ++lost;
            EXPECT_NEAR(lasted, 8600, slack) << "a lost fight at " << *encounter.battleAt;
        }
    }
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
}

}  // namespace
}  // namespace sim
