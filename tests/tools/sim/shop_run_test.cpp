/*
 * Drives the shop through one scripted run over a prepared save file, then checks both the logged
 * snapshots and the file left behind. The file is read only after the run has closed the
 * simulation, so it shows what outlasts the window.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sim/script_run_test.hpp"
#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {
namespace {

using nlohmann::json;

// A script over a save file that already holds money: the shop is opened with its button and
// used at the places its controls are drawn, as a user would.
class ShopRunTest : public testing::ScriptRunTest {
protected:
    // The seed is a member of the base class, so it is assigned in the body; each later run reads
    // it.
    ShopRunTest() { seed = 11; }
};

TEST_F(ShopRunTest, AScriptBuysAPowerCellTheRadioAndAnotherCellAndTheFileKeepsThem) {
    save({{"currency", 2500}, {"stamina", 80}});
    // Had the press during the greeting bought a cell, three cells and the radio would leave 0
    // instead of 500.
    const auto snapshots = only(run("press 120 157  # START\n"
                                    "wait 200\n"
                                    "press 155 178  # [SHOP]\n"
                                    "state\n"
                                    "wait 1000\n"
                                    "press 120 155  # BUY during the greeting: nothing\n"
                                    "wait 2000      # the longest greeting and its pause\n"
                                    "press 120 155  # BUY the power cell\n"
                                    "press 190 77   # > the radio\n"
                                    "press 120 155  # BUY the radio\n"
                                    "press 120 155  # BUY again: sold\n"
                                    "press 50 77    # < the power cell\n"
                                    "press 50 77    # < the skateboard, round the end\n"
                                    "press 190 77   # > the power cell\n"
                                    "press 120 155  # BUY the second cell\n"
                                    "wait 100\n"
                                    "press 33 39    # < EXIT\n"
                                    "wait 4000\n"
                                    "state\n"),
                                "snapshot");
    // One snapshot per `state` line; the indexing below relies on both.
    ASSERT_EQ(snapshots.size(), 2U);
    EXPECT_EQ(snapshots[0]["state"], "SHOP_SCENE");
    EXPECT_EQ(snapshots[1]["state"], "IDLE");
    EXPECT_EQ(snapshots[1]["shownCurrency"], 500);
    const json file = saveFile();
    // A cell costs 500 and the radio 1000: 2500 - 500 - 1000 - 500 = 500, so the press on the sold
    // radio took nothing.
    EXPECT_EQ(file["currency"], 500);
    EXPECT_EQ(file["itemQuantities"], json({{"power_cell", 2}}));
    EXPECT_EQ(file["purchasedItems"], json({"radio"}));
    // Buying only stores the cells; using one would have added 20.
    EXPECT_EQ(file["stamina"], 80);
}

}  // namespace
}  // namespace sim
