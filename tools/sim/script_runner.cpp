/*
 * Turns script text into calls on the simulation. Each line is read with a length limit, cut at
 * the comment sign and split into words, then matched to a command whose word count is checked
 * before its arguments are converted. Arguments are converted before the simulation is called, so
 * a line with a bad one changes nothing. Helpers throw ScriptError without a position, and run
 * adds the line number.
 */
#include "tools/sim/script_runner.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/scene/pointer_event.hpp"
#include "tools/sim/simulation.hpp"

namespace sim {

namespace {

using Words = std::vector<std::string>;

// With no '#', find gives npos and the whole line is kept. A '#' inside a word cuts it too: "shot
// a#b" yields "shot" and "a".
Words split(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    Words words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Reads one line of at most `limit` bytes into `line`; false at the end of the script.
bool readLine(std::istream& script, std::string& line, std::size_t limit) {
    line.clear();
    for (int c; (c = script.get()) != std::char_traits<char>::eof();) {
        if (c == '\n') {
            return true;
        }
        // Checked before the byte is stored, so a line of exactly `limit` bytes passes and an
        // endless one never grows the buffer further.
        if (line.size() == limit) {
            throw ScriptError("longer than " + std::to_string(limit) + " bytes");
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line.
    return !line.empty();
}

// The bounds include the command word, while the message counts arguments only: 3 and 4 for
// "press" read as "2 to 3". Needs at least one word.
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
    // stod accepts a numeric prefix, so "12ms" uses 2 of 4 bytes and is refused; it also reads
    // "inf" and "nan", which the finite test stops.
    if (used != word.size() || !std::isfinite(value)) {
        throw ScriptError("not a number: " + ScriptRunner::quoted(word));
    }
    return value;
}

std::string limit(double most) {
    char text[32];
    // Prints whole digits, where to_string would add six decimals.
    std::snprintf(text, sizeof text, "%.0f", most);
    return text;
}

double waitMs(const std::string& word) {
    const double ms = number(word);
    // Zero is allowed here, unlike in a tick.
    if (ms < 0) {
        throw ScriptError("must not be negative: " + ScriptRunner::quoted(word));
    }
    if (ms > ScriptRunner::MAX_WAIT_MS) {
        throw ScriptError("a wait is at most " + limit(ScriptRunner::MAX_WAIT_MS) +
                          " ms (7 days): " + ScriptRunner::quoted(word));
    }
    return ms;
}

double tickDelta(const std::string& word) {
    const double delta = number(word);
    if (delta <= 0) {
        throw ScriptError("a tick moves time forwards: " + ScriptRunner::quoted(word));
    }
    if (delta > ScriptRunner::MAX_TICK_FRAMES) {
        throw ScriptError("a tick is at most " + limit(ScriptRunner::MAX_TICK_FRAMES) +
                          " frames (7 days): " + ScriptRunner::quoted(word));
    }
    return delta;
}

unsigned buttons(const Words& words) {
    // Without a fourth word the press is a primary one.
    if (words.size() < 4 || words[3] == "primary") {
        return engine::PointerEvent::PRIMARY;
    }
    if (words[3] == "secondary") {
        return engine::PointerEvent::SECONDARY;
    }
    if (words[3] == "both") {
        return engine::PointerEvent::PRIMARY | engine::PointerEvent::SECONDARY;
    }
    throw ScriptError("buttons are primary, secondary or both, not " +
                      ScriptRunner::quoted(words[3]));
}

}  // namespace

std::string ScriptRunner::quoted(std::string_view word) {
    std::string shown;
    for (const char c : word.substr(0, QUOTED_BYTES)) {
        // Unsigned, so bytes above 0x7F compare as large values and print as two hex digits. The
        // backslash is escaped as well, which keeps a literal "\x41" in the script distinct from
        // an escape.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || byte == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown.push_back(c);
        }
    }
    // The cut counts bytes of the word, not of the output: 32 escaped bytes show as 128
    // characters, plus the dots.
    return word.size() > QUOTED_BYTES ? shown + "..." : shown;
}

void ScriptRunner::run(std::istream& script) {
    int lineNumber = 0;
    std::string line;
    // Tested before each line, so whatever follows the line that ended the run is neither read nor
    // checked.
    while (!simulation.ended()) {
        ++lineNumber;
        try {
            if (!readLine(script, line, MAX_LINE_BYTES)) {
                break;
            }
            runLine(line);
        } catch (const ScriptError& error) {
            // Blank and comment lines are counted too, so the number matches the script as an
            // editor shows it.
            throw ScriptError("script line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
}

// Callers check the word count first, as words 1 and 2 are read unconditionally. The far edges are
// excluded: on a screen 100 wide, x may be 99.5 but not 100.
engine::Point ScriptRunner::onScreen(const Words& words) const {
    const engine::Point point{number(words[1]), number(words[2])};
    const engine::SurfaceSize screen = simulation.screen();
    if (point.x < 0 || point.y < 0 || point.x >= screen.width || point.y >= screen.height) {
        throw ScriptError(quoted(words[1]) + " " + quoted(words[2]) + " is outside the " +
                          std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                          " screen");
    }
    return point;
}

void ScriptRunner::runLine(const std::string& line) {
    const Words words = split(line);
    if (words.empty()) {
        return;
    }
    const std::string& command = words[0];
    if (command == "wait") {
        expectCount(words, 2, 2);
        simulation.wait(waitMs(words[1]));
    } else if (command == "tick") {
        expectCount(words, 2, 2);
        simulation.tick(tickDelta(words[1]));
    } else if (command == "activity") {
        expectCount(words, 2, 2);
        // Only the two exact spellings pass, so a typo is an error and not a silent false.
        if (words[1] != "true" && words[1] != "false") {
            throw ScriptError("activity is true or false, not " + quoted(words[1]));
        }
        simulation.activity(words[1] == "true");
    } else if (command == "press") {
        expectCount(words, 3, 4);
        const engine::Point point = onScreen(words);
        simulation.press(point.x, point.y, buttons(words));
    } else if (command == "move") {
        expectCount(words, 3, 3);
        const engine::Point point = onScreen(words);
        simulation.move(point.x, point.y);
    } else if (command == "key") {
        expectCount(words, 2, 2);
        simulation.key(words[1]);
    } else if (command == "shot") {
        expectCount(words, 2, 2);
        if (!simulation.shot(words[1])) {
            throw ScriptError("cannot write " + quoted(words[1]));
        }
    } else if (command == "state") {
        expectCount(words, 1, 1);
        simulation.snapshot();
    } else if (command == "close") {
        expectCount(words, 1, 1);
        simulation.close();
    } else {
        throw ScriptError("unknown command: " + quoted(command));
    }
}

}  // namespace sim
