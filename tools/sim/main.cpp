// korvan-sim: the game half on virtual time, driven by a script, reporting what happened as
// JSON lines on standard output.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/sim/script_runner.hpp"
#include "tools/sim/simulation.hpp"

namespace {

constexpr const char* USAGE =
    "usage: korvan-sim [--seed N] [--data-dir DIR] [--script FILE]\n"
    "Runs the game on virtual time; the script comes from FILE or standard input.\n"
    "DIR stands for the per-user application-data folder (the save file is\n"
    "DIR/com.korvan.app/save-data.json); without it a temporary folder is used and removed.\n"
    "Script lines (# starts a comment):\n"
    "  wait MS                      let MS of virtual time pass in 60 Hz frames\n"
    "  tick DELTA                   one frame DELTA 60 Hz frames after the previous one\n"
    "  activity true|false          the keyboard activity the host announces\n"
    "  press X Y [primary|secondary|both]\n"
    "  move X Y\n"
    "  key NAME                     ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Space\n"
    "  shot FILE                    write the 240 x 192 frame as PNG\n"
    "  state                        log a snapshot of play\n"
    "  close                        close the window: the store writes and the run ends\n";

struct Arguments {
    sim::Simulation::Options options;
    std::optional<std::string> script;
    bool temporaryDataDir = false;
};

// A fresh folder of our own, so that a run never touches the user's real save.
std::filesystem::path temporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary data folder");
    }
    return pattern;
}

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h" || i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (flag == "--seed") {
            std::size_t used = 0;
            try {
                parsed.options.seed = std::stoull(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != value.size() || value.empty() || value[0] == '-') {
                return std::nullopt;
            }
        } else if (flag == "--data-dir") {
            parsed.options.dataDir = value;
        } else if (flag == "--script") {
            parsed.script = value;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.options.dataDir.empty()) {
        parsed.options.dataDir = temporaryFolder();
        parsed.temporaryDataDir = true;
    }
    return parsed;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Arguments> arguments;
    try {
        arguments = parse(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvan-sim: %s\n", error.what());
        return 1;
    }
    if (!arguments) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::ifstream file;
    if (arguments->script) {
        file.open(*arguments->script);
        if (!file) {
            std::fprintf(stderr, "korvan-sim: cannot read %s\n", arguments->script->c_str());
            return 1;
        }
    }
    int status = 0;
    {
        sim::Simulation simulation(arguments->options, std::cout);
        std::istream& script = arguments->script ? file : std::cin;
        try {
            sim::ScriptRunner(simulation).run(script);
        } catch (const sim::ScriptError& error) {
            std::fprintf(stderr, "korvan-sim: %s\n", error.what());
            status = 2;
        }
        // A folder, or a read that fails half-way, is not a script that ended.
        if (script.bad()) {
            std::fprintf(stderr, "korvan-sim: cannot read %s\n",
                         arguments->script ? arguments->script->c_str() : "standard input");
            status = 1;
        }
        // However the script ended, the application ends now and the store writes its files.
        simulation.close();
    }
    if (arguments->temporaryDataDir) {
        std::error_code ignored;
        std::filesystem::remove_all(arguments->options.dataDir, ignored);
    }
    return status;
}
