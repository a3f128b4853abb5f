/*
 * Fills each line greedily: a word joins the current line together with the spaces before it if
 * the whole candidate, as measured by the caller's function, still fits.
 */
#include "engine/scene/word_wrap.hpp"

namespace engine {

std::vector<std::string> wrapWords(std::string_view text, double maxWidth,
                                   const std::function<double(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t wordStart = text.find_first_not_of(' ', pos);
        if (wordStart == std::string_view::npos) {
            break;  // spaces at the very end
        }
        const std::string_view spaces = text.substr(pos, wordStart - pos);
        // The last word has no space after it; the minimum turns npos into the text's length.
        const std::size_t wordEnd = std::min(text.find(' ', wordStart), text.size());
        const std::string_view word = text.substr(wordStart, wordEnd - wordStart);
        pos = wordEnd;

        std::string candidate = line;
        candidate.append(spaces).append(word);
        // The first line keeps its leading spaces; a wrapped line starts at its word.
        if (line.empty() && lines.empty()) {
            line = std::move(candidate);
        } else if (measure(candidate) > maxWidth) {
            // If "ab cd" measures 40 against a limit of 30, "ab" is finished and "cd" opens the
            // next line without the space.
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
    }
    // Also runs for empty text, so the result has at least one line.
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace engine
