#pragma once

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/point.hpp"

namespace sim {

class Simulation;

// A script line that cannot be run, with its line number.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a script against a simulation, one line at a time, until the script ends or the game
// ends the run. Lines (`#` starts a comment):
//   wait MS | tick DELTA | activity true|false | press X Y [primary|secondary|both]
//   move X Y | key NAME | shot FILE | state | close
// A script is input from outside: lines, times and coordinates are bounded, and the words
// quoted back in errors are cut short and shown in printable characters.
class ScriptRunner {
public:
    explicit ScriptRunner(Simulation& target) : simulation(target) {}

    // Throws ScriptError at the first line that cannot be run. A script that cannot be read
    // ends the run as its end would; the caller asks the stream.
    void run(std::istream& script);

    static constexpr std::size_t MAX_LINE_BYTES = 4096;
    // Seven days, in milliseconds and in 60 Hz frames.
    static constexpr double MAX_WAIT_MS = 7 * 24 * 3600 * 1000.0;
    static constexpr double MAX_TICK_FRAMES = MAX_WAIT_MS * 0.06;
    // How much of a word an error message quotes.
    static constexpr std::size_t QUOTED_BYTES = 32;

    // `word` as an error message shows it: at most QUOTED_BYTES bytes, each byte outside
    // printable ASCII written as \xNN, and "..." when it was cut.
    static std::string quoted(std::string_view word);

private:
    void runLine(const std::string& line);
    // The point named by the line's second and third words, which must fall on the screen.
    engine::Point onScreen(const std::vector<std::string>& words) const;

    Simulation& simulation;
};

}  // namespace sim
