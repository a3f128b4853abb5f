// korvan-sim: the game half on virtual time, driven by a script, reporting what happened as
// JSON lines on standard output.
#include <cstdint>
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
#include "tools/sim/soak_script.hpp"

namespace {

// Goes to standard error with status 2, for --help as well as for wrong arguments.
constexpr const char* USAGE =
    "usage: korvan-sim [--seed N] [--data-dir DIR] [--script FILE] [--draw-every N]\n"
    "                  [--memory-every-hour]\n"
    "       korvan-sim --soak-script SEED HOURS\n"
    "Runs the game on virtual time; the script comes from FILE or standard input.\n"
    "DIR stands for the per-user application-data folder (the save file is\n"
    "DIR/com.korvan.app/save-data.json); without it a temporary folder is used and removed.\n"
    "--draw-every N draws the picture after every N-th frame, as the window draws it after\n"
    "every frame (N = 1); --memory-every-hour logs the runner's resident size at every virtual\n"
    "hour. --soak-script writes a seeded random script of a session of HOURS virtual hours.\n"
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

// The longest soak script written: a year.
constexpr double MAX_SOAK_HOURS = 24 * 365;
// Drawing more sparsely than once a minute would no longer soak the drawing path.
constexpr std::uint64_t MAX_DRAW_EVERY = 3600;

struct SoakRequest {
    std::uint64_t seed;
    double hours;
};

// What the command line asked for. `temporaryDataDir` records that the data folder was made by
// this program, and main() removes the folder only then.
struct Arguments {
    sim::Simulation::Options options;
    std::optional<std::string> script;
    std::optional<SoakRequest> soak;
    bool temporaryDataDir = false;
};

// A fresh folder of our own, so that a run never touches the user's real save.
std::filesystem::path temporaryFolder() {
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
    // name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary data folder");
    }
    return pattern;
}

// A whole number written in decimal digits alone.
std::optional<std::uint64_t> wholeNumber(const std::string& text) {
    std::size_t used = 0;
    std::uint64_t value = 0;
    try {
        value = std::stoull(text, &used);
    } catch (const std::exception&) {
        // Zero characters used marks a failed or out-of-range conversion, which the length check
        // below then refuses.
        used = 0;
    }
    // The length check refuses "12x". The first-character check is needed because stoull accepts
    // leading blanks and signs, and would turn "-1" into a huge number. An empty text passes the
    // length check with 0 == 0, so it is tested separately, and before text[0] is looked at.
    if (used != text.size() || text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    return value;
}

// Fractions are allowed, so "0.5" means half an hour.
std::optional<double> soakHours(const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Written as a negated range so that "nan", which stod accepts, fails as well: comparisons
    // with it are false. An empty text ends here too, because its value stays 0.
    if (used != text.size() || !(value > 0 && value <= MAX_SOAK_HOURS)) {
        return std::nullopt;
    }
    return value;
}

// Returns nothing when the arguments are wrong, which main() answers with the usage text; failing
// to create the temporary folder throws instead. A flag given twice keeps its last value.
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--memory-every-hour") {
            parsed.options.sampleMemory = true;
            continue;
        }
        // The flags from here on take a value, so one that stands last on the line is refused.
        if (flag == "--help" || flag == "-h" || i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (flag == "--seed") {
            parsed.options.seed = wholeNumber(value);
            if (!parsed.options.seed) {
                return std::nullopt;
            }
        } else if (flag == "--data-dir") {
            parsed.options.dataDir = value;
        } else if (flag == "--script") {
            parsed.script = value;
        } else if (flag == "--draw-every") {
            const auto every = wholeNumber(value);
            if (!every || *every == 0 || *every > MAX_DRAW_EVERY) {
                return std::nullopt;
            }
            // The limit above keeps the number well within an int.
            parsed.options.drawEvery = static_cast<int>(*every);
        } else if (flag == "--soak-script" && i + 1 < argc) {
            const auto seed = wholeNumber(value);
            const auto hours = soakHours(argv[++i]);
            if (!seed || !hours) {
                return std::nullopt;
            }
            parsed.soak = SoakRequest{*seed, *hours};
        } else {
            return std::nullopt;
        }
    }
    // Done after the whole line has been accepted, so that a mistake in it leaves no folder
    // behind. Writing a soak script needs no data folder, and an empty --data-dir counts as none
    // given.
    if (parsed.options.dataDir.empty() && !parsed.soak) {
        parsed.options.dataDir = temporaryFolder();
        parsed.temporaryDataDir = true;
    }
    return parsed;
}

}  // namespace

// Exit status 0 means success, 1 a failed read, write or folder creation, and 2 wrong arguments or
// an error in the script.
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
    // Writing a soak script is a separate job: the program ends here without starting a
    // simulation, even if a script was also named.
    if (arguments->soak) {
        sim::SoakScript(arguments->soak->seed, std::cout).write(arguments->soak->hours);
        // Output is buffered, so a failed write, for example to a full disk, may show only at the
        // flush.
        return std::cout.flush() ? 0 : 1;
    }
    std::ifstream file;
    // Opened before the simulation is built, so a missing script is reported without starting the
    // game.
    if (arguments->script) {
        file.open(*arguments->script);
        if (!file) {
            std::fprintf(stderr, "korvan-sim: cannot read %s\n", arguments->script->c_str());
            return 1;
        }
    }
    int status = 0;
    {
        // The enclosing block ends the simulation's life before the temporary data folder is
        // removed below; without it the simulation would outlive its own folder.
        sim::Simulation simulation(arguments->options, std::cout);
        std::istream& script = arguments->script ? file : std::cin;
        try {
            sim::ScriptRunner(simulation).run(script);
        } catch (const sim::ScriptError& error) {
            std::fprintf(stderr, "korvan-sim: %s\n", error.what());
            // The function does not return here: the read check and close() still have to run, and
            // a failed read replaces this status with 1.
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
        // With an error code the removal does not throw on a file system error, so a failed
        // clean-up leaves the run's status as it is.
        std::error_code ignored;
        std::filesystem::remove_all(arguments->options.dataDir, ignored);
    }
    return status;
}
