// A recorded tour of every screen the player meets, drawn frame by frame as the window draws
// it, against the frames recorded before: any change to how a picture is made that changes a
// single byte of a single frame shows here, with the step it happened in.
//
// To record the tour again (after a change meant to alter the pictures), run
//   KORVAN_RECORD_FRAME_TOUR=$PWD/tests/tools/sim/data/frame_tour.txt ctest --test-dir build
//       -R sim_frame_tour_test
// from the source folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {
namespace {

// Over a save with money and the PC, seed 1 meets its first enemy after ten seconds of typing.
// Each `wait` is drawn frame by frame; the other lines run as korvan-sim runs them. The steps
// of the falling-blocks game show its board.
constexpr const char* TOUR =
    "wait 1000       # the title screen\n"
    "press 120 157   # START: the street, IDLE\n"
    "wait 1000\n"
    "activity true   # ACTIVE until the first encounter\n"
    "wait 11000\n"
    "wait 16000      # the dialogue and the battle\n"
    "activity false\n"
    "wait 13000      # IDLE, then the rooftop view (IDLE_SCENE)\n"
    "activity true   # ACTIVE again, from the rooftop view\n"
    "wait 1500\n"
    "activity false\n"
    "wait 4000\n"
    "press 16 176    # the settings overlay\n"
    "wait 500\n"
    "press 168 63    # the sound switch\n"
    "wait 500\n"
    "press 16 176    # the overlay closed\n"
    "wait 500\n"
    "press 155 178   # the shop and its greeting\n"
    "wait 3000\n"
    "press 120 155   # the power cell bought\n"
    "wait 300\n"
    "press 190 77    # the radio shown\n"
    "wait 500\n"
    "press 120 155   # the radio bought\n"
    "wait 500\n"
    "press 33 39     # the shop left\n"
    "wait 500\n"
    "press 85 178    # the room with its items\n"
    "wait 1000\n"
    "press 95 105    # the radio playing\n"
    "wait 2000\n"
    "press 72 122    # the power cell used\n"
    "wait 500\n"
    "press 41 108    # the falling-blocks game\n"
    "wait 500\n"
    "press 120 106   # the falling-blocks game played\n"
    "wait 500\n"
    "key ArrowLeft\n"
    "wait 300\n"
    "key ArrowUp\n"
    "wait 300\n"
    "key Space\n"
    "wait 2000\n"
    "key ArrowRight\n"
    "wait 1000\n"
    "press 20 17     # the falling-blocks game left\n"
    "wait 500\n"
    "press 33 39     # the room left\n"
    "wait 500\n";

// 64-bit FNV-1a over the picture's rows, folded to 32 bits: a frame's fingerprint.
std::uint32_t fingerprint(const engine::Renderer& picture) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.pixels() + std::ptrdiff_t(y) * picture.stride();
        for (int i = 0; i < picture.width() * 4; ++i) {
            hash = (hash ^ row[i]) * 0x100000001b3ULL;
        }
    }
    return std::uint32_t(hash ^ (hash >> 32));
}

// The frames of a tour: each step's label, then the fingerprint of every frame drawn in it.
struct Step {
    std::string label;
    std::vector<std::uint32_t> frames;
};

std::vector<Step> drawTour(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir / "com.korvan.app");
    std::ofstream(dataDir / "com.korvan.app" / "save-data.json")
        << R"({"currency": 2000, "stamina": 50, "purchasedItems": ["pc"]})";
    std::ostream nowhere(nullptr);
    Simulation simulation({.seed = 1, .dataDir = dataDir, .drawEvery = 1}, nowhere);
    ScriptRunner runner(simulation);
    std::vector<Step> steps;
    std::istringstream lines(TOUR);
    for (std::string line; std::getline(lines, line);) {
        if (const auto comment = line.find('#'); comment != std::string::npos) {
            steps.push_back({line.substr(line.find_first_not_of(' ', comment + 1)), {}});
        }
        std::istringstream words(line);
        std::string command;
        double ms = 0;
        if (words >> command >> ms && command == "wait") {
            for (long frame = std::lround(ms / Simulation::FRAME_MS); frame > 0; --frame) {
                simulation.wait(Simulation::FRAME_MS);
                steps.back().frames.push_back(fingerprint(simulation.picture()));
            }
        } else {
            std::istringstream one(line);
            runner.run(one);
        }
    }
    simulation.close();
    return steps;
}

// "# label" lines, each followed by one line per frame: its fingerprint in hex, with "*N"
// after it when N frames in a row have it.
std::string written(const std::vector<Step>& steps) {
    std::ostringstream out;
    for (const Step& step : steps) {
        out << "# " << step.label << '\n';
        for (std::size_t i = 0; i < step.frames.size();) {
            std::size_t same = 1;
            while (i + same < step.frames.size() && step.frames[i + same] == step.frames[i]) {
                ++same;
            }
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", step.frames[i]);
            out << hex;
            if (same > 1) {
                out << '*' << same;
            }
            out << '\n';
            i += same;
        }
    }
    return out.str();
}

std::vector<Step> read(std::istream& in) {
    std::vector<Step> steps;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("# ")) {
            steps.push_back({line.substr(2), {}});
            continue;
        }
        if (steps.empty() || line.empty()) {
            continue;
        }
        const std::size_t star = line.find('*');
        const auto hash = std::uint32_t(std::stoul(line.substr(0, star), nullptr, 16));
        const std::size_t count = star == std::string::npos ? 1 : std::stoul(line.substr(star + 1));
        steps.back().frames.insert(steps.back().frames.end(), count, hash);
    }
    return steps;
}

class FrameTourTest : public ::testing::Test {
protected:
    FrameTourTest()
        : dataDir(std::filesystem::temp_directory_path() /
                  ("korvan-frame-tour-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dataDir);
    }
    ~FrameTourTest() override { std::filesystem::remove_all(dataDir); }

    std::filesystem::path dataDir;
};

TEST_F(FrameTourTest, EveryFrameOfTheTourIsTheOneRecorded) {
    const std::vector<Step> drawn = drawTour(dataDir);
    if (const char* record = std::getenv("KORVAN_RECORD_FRAME_TOUR")) {
        std::ofstream(record) << written(drawn);
        GTEST_SKIP() << "recorded into " << record;
    }
    const char* source = std::getenv("KORVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KORVAN_SOURCE_DIR names the source folder";
    std::ifstream file(std::filesystem::path(source) / "tests/tools/sim/data/frame_tour.txt");
    ASSERT_TRUE(file) << "no recorded tour";
    const std::vector<Step> recorded = read(file);
    ASSERT_EQ(drawn.size(), recorded.size());
    std::size_t frame = 0;
    for (std::size_t s = 0; s < drawn.size(); ++s) {
        ASSERT_EQ(drawn[s].label, recorded[s].label);
        ASSERT_EQ(drawn[s].frames.size(), recorded[s].frames.size()) << drawn[s].label;
        for (std::size_t i = 0; i < drawn[s].frames.size(); ++i, ++frame) {
            ASSERT_EQ(drawn[s].frames[i], recorded[s].frames[i])
                << "frame " << i << " of \"" << drawn[s].label << "\" (frame " << frame
                << " of the tour) differs";
        }
    }
}

// The recording reads back as what was written, repeated frames included.
TEST(FrameTourFile, ReadsBackWhatWasWritten) {
    const std::vector<Step> steps{{"one", {1, 1, 1, 0xdeadbeef}}, {"two", {}}, {"three", {7}}};
    std::istringstream in(written(steps));
    const std::vector<Step> back = read(in);
    ASSERT_EQ(back.size(), steps.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
        EXPECT_EQ(back[s].label, steps[s].label);
        EXPECT_EQ(back[s].frames, steps[s].frames);
    }
}

}  // namespace
}  // namespace sim
