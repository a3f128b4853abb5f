#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim::testing {

// Scripts run through the runner as korvan-sim runs them, over a data folder of the test's
// own that is removed at the end; runs one after another share its save file.
class ScriptRunTest : public ::testing::Test {
protected:
    ScriptRunTest()
        : dataDir(std::filesystem::temp_directory_path() /
                  ("korvan-sim-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dataDir);
    }
    ~ScriptRunTest() override { std::filesystem::remove_all(dataDir); }

    std::filesystem::path saveFilePath() const {
        return dataDir / "com.korvan.app" / "save-data.json";
    }
    // Puts a save file holding `file` where the next run finds it.
    void save(const nlohmann::json& file) const {
        std::filesystem::create_directories(saveFilePath().parent_path());
        std::ofstream(saveFilePath()) << file.dump(2);
    }
    // Null when there is none.
    nlohmann::json saveFile() const {
        std::ifstream in(saveFilePath());
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }

    // Runs the script to its end and closes the window; every logged event, in order.
    std::vector<nlohmann::json> run(const std::string& script) const {
        std::ostringstream out;
        {
            Simulation simulation({.seed = seed, .dataDir = dataDir}, out);
            std::istringstream in(script);
            ScriptRunner(simulation).run(in);
            simulation.close();
        }
        std::vector<nlohmann::json> events;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            events.push_back(nlohmann::json::parse(line));
        }
        return events;
    }

    static std::vector<nlohmann::json> only(const std::vector<nlohmann::json>& events,
                                            const std::string& kind) {
        std::vector<nlohmann::json> matching;
        for (const auto& event : events) {
            if (event["event"] == kind) {
                matching.push_back(event);
            }
        }
        return matching;
    }

    // The random source's seed of the next runs.
    std::uint64_t seed = 5;
    std::filesystem::path dataDir;
};

}  // namespace sim::testing
