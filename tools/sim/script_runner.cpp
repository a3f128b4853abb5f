#include "tools/sim/script_runner.hpp"

#include <cmath>
#include <sstream>
#include <vector>

#include "engine/scene/pointer_event.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {

namespace {

using Words = std::vector<std::string>;

Words split(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    Words words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

void expectCount(const Words& words, std::size_t least, std::size_t most) {
    if (words.size() < least || words.size() > most) {
        throw ScriptError("\"" + words[0] + "\" takes " + std::to_string(least - 1) +
                          (most > least ? " to " + std::to_string(most - 1) : "") + " argument(s)");
    }
}

double number(const std::string& word) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || !std::isfinite(value)) {
        throw ScriptError("not a number: " + word);
    }
    return value;
}

double notNegative(const std::string& word) {
    const double value = number(word);
    if (value < 0) {
        throw ScriptError("must not be negative: " + word);
    }
    return value;
}

unsigned buttons(const Words& words) {
    if (words.size() < 4 || words[3] == "primary") {
        return engine::PointerEvent::PRIMARY;
    }
    if (words[3] == "secondary") {
        return engine::PointerEvent::SECONDARY;
    }
    if (words[3] == "both") {
        return engine::PointerEvent::PRIMARY | engine::PointerEvent::SECONDARY;
    }
    throw ScriptError("buttons are primary, secondary or both, not " + words[3]);
}

}  // namespace

void ScriptRunner::run(std::istream& script) {
    int lineNumber = 0;
    for (std::string line; !simulation.ended() && std::getline(script, line);) {
        ++lineNumber;
        try {
            runLine(line);
        } catch (const ScriptError& error) {
            throw ScriptError("script line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
}

void ScriptRunner::runLine(const std::string& line) {
    const Words words = split(line);
    if (words.empty()) {
        return;
    }
    const std::string& command = words[0];
    if (command == "wait") {
        expectCount(words, 2, 2);
        simulation.wait(notNegative(words[1]));
    } else if (command == "tick") {
        expectCount(words, 2, 2);
        const double delta = number(words[1]);
        if (delta <= 0) {
            throw ScriptError("a tick moves time forwards: " + words[1]);
        }
        simulation.tick(delta);
    } else if (command == "activity") {
        expectCount(words, 2, 2);
        if (words[1] != "true" && words[1] != "false") {
            throw ScriptError("activity is true or false, not " + words[1]);
        }
        simulation.activity(words[1] == "true");
    } else if (command == "press") {
        expectCount(words, 3, 4);
        simulation.press(number(words[1]), number(words[2]), buttons(words));
    } else if (command == "move") {
        expectCount(words, 3, 3);
        simulation.move(number(words[1]), number(words[2]));
    } else if (command == "key") {
        expectCount(words, 2, 2);
        simulation.key(words[1]);
    } else if (command == "shot") {
        expectCount(words, 2, 2);
        if (!simulation.shot(words[1])) {
            throw ScriptError("cannot write " + words[1]);
        }
    } else if (command == "state") {
        expectCount(words, 1, 1);
        simulation.snapshot();
    } else if (command == "close") {
        expectCount(words, 1, 1);
        simulation.close();
    } else {
        throw ScriptError("unknown command: " + command);
    }
}

}  // namespace sim
