/*
 * Plays a text script of presses, keys and waits through the simulation and checks the JSON
 * snapshots it yields. The fixture writes the save before the script runs, since the session needs
 * the PC in the room. Each "state" line of the script adds one snapshot, and the assertions walk
 * the stages of the game by snapshot index.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/scenes/tetris_rules.hpp"
#include "tests/tools/sim/script_run_test.hpp"
#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {
namespace {

using nlohmann::json;

// The mini-game played through a script, over a save file that owns the PC.
class TetrisRunTest : public testing::ScriptRunTest {
protected:
    TetrisRunTest() { save({{"purchasedItems", {"pc"}}, {"stamina", 80}}); }

    // The snapshots the script asked for.
    std::vector<json> snapshots(const std::string& script) const {
        return only(run(script), "snapshot");
    }
};

TEST_F(TetrisRunTest, ThePcOpensTheGameWhichTheKeysPlayUntilItsExitIsPressed) {
    const auto shots = snapshots(
        "press 120 157  # START\n"
        "wait 200\n"
        "press 85 178   # [ROOM]\n"
        "wait 500       # the items load\n"
        "press 41 108   # the PC\n"
        "state\n"
        "press 120 106  # the mini-game's START\n"
        "state\n"
        "key ArrowLeft\n"
        "key ArrowLeft\n"
        "key ArrowUp\n"
        "key Enter      # no action\n"
        "state\n"
        "key Space\n"
        "state\n"
        "wait 1100\n"
        "state\n"
        "press 20 17    # < EXIT\n"
        "state\n");
    // Six state lines give six snapshots; a state line inserted into the script shifts every index
    // after it.
    ASSERT_EQ(shots.size(), 6U);
    EXPECT_EQ(shots[0]["state"], "ROOM_SCENE");
    EXPECT_EQ(shots[0]["tetris"],
              json({{"state", "START"}, {"score", 0}, {"level", 1}, {"piece", nullptr}}));

    const json first = shots[1]["tetris"]["piece"];
    ASSERT_TRUE(first.is_object()) << shots[1].dump();
    EXPECT_EQ(shots[1]["tetris"]["state"], "PLAYING");
    EXPECT_EQ(first["x"], 4);
    EXPECT_EQ(first["y"], 0);

    const json moved = shots[2]["tetris"]["piece"];
    EXPECT_EQ(moved["type"], first["type"]);
    EXPECT_EQ(moved["x"], 2);
    // One ArrowUp is one turn. The modulo covers a shape with a single rotation, where 1 % 1
    // leaves it at 0.
    EXPECT_EQ(moved["rotation"], 1 % game::TetrisRules::rotationCount(first["type"]));

    // Space dropped and locked it; the next piece came at once and gravity moved it a row.
    EXPECT_EQ(shots[3]["tetris"]["piece"]["y"], 0);
    EXPECT_EQ(shots[3]["tetris"]["piece"]["x"], 4);
    // The 1100 ms wait leaves room for one gravity step and not for two, so y goes from 0 to
    // exactly 1.
    EXPECT_EQ(shots[4]["tetris"]["piece"]["y"], 1);
    EXPECT_EQ(shots[4]["state"], "ROOM_SCENE");

    EXPECT_EQ(shots[5]["tetris"], nullptr);
    EXPECT_EQ(shots[5]["state"], "ROOM_SCENE");
}

}  // namespace
}  // namespace sim
