#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {
namespace {

using nlohmann::json;

// A script over a save file that already holds money: the shop is opened with its button and
// used at the places its controls are drawn, as a user would.
class ShopRunTest : public ::testing::Test {
protected:
    ShopRunTest() {
        dataDir = std::filesystem::temp_directory_path() /
                  ("korvan-shop-run-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir / "com.korvan.app");
    }
    ~ShopRunTest() override { std::filesystem::remove_all(dataDir); }

    void save(const json& file) {
        std::ofstream(dataDir / "com.korvan.app" / "save-data.json") << file.dump(2);
    }

    json saveFile() const {
        std::ifstream in(dataDir / "com.korvan.app" / "save-data.json");
        return json::parse(in);
    }

    // Runs the script to its end and closes the window; the logged events of one kind.
    std::vector<json> run(const std::string& script, const std::string& kind) {
        std::ostringstream out;
        {
            Simulation simulation({.seed = 11, .dataDir = dataDir}, out);
            std::istringstream in(script);
            ScriptRunner(simulation).run(in);
            simulation.close();
        }
        std::vector<json> matching;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            const json event = json::parse(line);
            if (event["event"] == kind) {
                matching.push_back(event);
            }
        }
        return matching;
    }

    std::filesystem::path dataDir;
};

TEST_F(ShopRunTest, AScriptBuysAPowerCellTheRadioAndAnotherCellAndTheFileKeepsThem) {
    save({{"currency", 2500}, {"stamina", 80}});
    const auto snapshots =
        run("press 120 157  # START\n"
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
            "state\n",
            "snapshot");
    ASSERT_EQ(snapshots.size(), 2U);
    EXPECT_EQ(snapshots[0]["state"], "SHOP_SCENE");
    EXPECT_EQ(snapshots[1]["state"], "IDLE");
    EXPECT_EQ(snapshots[1]["shownCurrency"], 500);
    const json file = saveFile();
    EXPECT_EQ(file["currency"], 500);
    EXPECT_EQ(file["itemQuantities"], json({{"power_cell", 2}}));
    EXPECT_EQ(file["purchasedItems"], json({"radio"}));
    EXPECT_EQ(file["stamina"], 80);
}

}  // namespace
}  // namespace sim
