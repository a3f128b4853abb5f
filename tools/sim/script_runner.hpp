#pragma once

#include <istream>
#include <stdexcept>
#include <string>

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
class ScriptRunner {
public:
    explicit ScriptRunner(Simulation& target) : simulation(target) {}

    // Throws ScriptError at the first line that cannot be run.
    void run(std::istream& script);

private:
    void runLine(const std::string& line);

    Simulation& simulation;
};

}  // namespace sim
