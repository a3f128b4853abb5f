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

// Two runs over one save folder, as korvan-sim runs scripts: the first buys a power cell and the
// radio in the shop, the second finds them in the room and uses them.
class RoomRunTest : public testing::ScriptRunTest {};

TEST_F(RoomRunTest, BoughtThingsStandInTheRoomTheCellChargesAndTheRadioPlaysNoiseThenATrack) {
    save({{"currency", 2000}, {"stamina", 50}});
    run("press 120 157  # START\n"
        "wait 200\n"
        "press 155 178  # [SHOP]\n"
        "wait 3000      # the greeting and its pause\n"
        "press 120 155  # BUY the power cell\n"
        "press 190 77   # > the radio\n"
        "press 120 155  # BUY the radio\n"
        "press 33 39    # < EXIT\n"
        "wait 500\n");
    json file = saveFile();
    EXPECT_EQ(file["currency"], 500);
    EXPECT_EQ(file["itemQuantities"], json({{"power_cell", 1}}));
    EXPECT_EQ(file["purchasedItems"], json({"radio"}));

    const auto events =
        run("press 120 157  # START\n"
            "wait 200\n"
            "press 85 178   # [ROOM]\n"
            "wait 500\n"
            "state\n"
            "press 80 122   # the power cell, drawn over the radio\n"
            "wait 100\n"
            "state\n"
            "press 95 105   # the radio\n"
            "wait 2000\n"
            "state\n");
    const auto snapshots = only(events, "snapshot");
    ASSERT_EQ(snapshots.size(), 3U);
    EXPECT_EQ(snapshots[0]["state"], "ROOM_SCENE");
    EXPECT_EQ(snapshots[0]["roomItems"], json({"radio", "power_cell"}));
    const double charged = snapshots[0]["stamina"];
    EXPECT_GT(charged, 50);
    EXPECT_LT(charged, 51);
    // The cell adds 20 to the charged battery and goes with the last of them.
    EXPECT_NEAR(snapshots[1]["stamina"].get<double>(), charged + 20, 0.1);
    EXPECT_EQ(snapshots[1]["battery"], 70);
    EXPECT_EQ(snapshots[1]["roomItems"], json({"radio"}));

    std::vector<json> radio;
    for (const json& sound : only(events, "sound")) {
        if (sound["path"].get<std::string>().starts_with("./assets/radio/")) {
            radio.push_back(sound);
        }
    }
    ASSERT_EQ(radio.size(), 2U) << json(radio).dump();
    EXPECT_EQ(radio[0]["action"], "play");
    EXPECT_EQ(radio[0]["path"], "./assets/radio/radio_noise.mp3");
    EXPECT_EQ(radio[1]["action"], "loop");
    EXPECT_EQ(radio[1]["stream"], true);
    EXPECT_TRUE(radio[1]["path"].get<std::string>().starts_with("./assets/radio/bgm"));
    // Both through the radio's own gain, apart from the room's rain.
    EXPECT_EQ(radio[0]["gain"], radio[1]["gain"]);

    file = saveFile();
    EXPECT_EQ(file["itemQuantities"], json({{"power_cell", 0}}));
    EXPECT_NEAR(file["stamina"].get<double>(), charged + 20, 0.1);
}

}  // namespace
}  // namespace sim
