/*
 * Turns the parsed dialogue document into lists of lines that can be fetched by index. fromJson
 * checks the outer structure, readLines filters one dialogue and bounded caps each text. Bad input
 * is skipped rather than thrown, and linesOf never returns an empty list, so callers may take its
 * first line unchecked.
 */
#include "game/scenes/dialogue_config.hpp"

#include <nlohmann/json.hpp>

namespace game {

namespace {

// The first MAX_TEXT_CHARACTERS characters of `text`, never cutting one in half.
std::string bounded(const std::string& text) {
    std::size_t characters = 0;
    // Counts UTF-8 lead bytes: in the pair C3 A9, C3 counts and A9 does not. The cut falls just
    // before the 201st character, so a text of exactly 200 is returned whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
            ++characters > DialogueConfig::MAX_TEXT_CHARACTERS) {
            return text.substr(0, i);
        }
    }
    return text;
}

DialogueLines readLines(const nlohmann::json& dialogue) {
    DialogueLines lines;
    if (!dialogue.is_object()) {
        return lines;
    }
    const auto found = dialogue.find("lines");
    if (found == dialogue.end() || !found->is_array()) {
        return lines;
    }
    for (const nlohmann::json& line : *found) {
        if (!line.is_object()) {
            continue;
        }
        const auto text = line.find("text");
        if (text == line.end() || !text->is_string()) {
            continue;
        }
        const auto speaker = line.find("speaker");
        // A missing or non-string speaker becomes empty and the line is kept.
        lines.push_back({.speaker = speaker != line.end() && speaker->is_string()
                                        ? speaker->get<std::string>()
                                        : std::string(),
                         .text = bounded(text->get<std::string>())});
    }
    return lines;
}

}  // namespace

const DialogueLines& DialogueConfig::fallbackLines() {
    static const DialogueLines fallback{{"enemy", "..."}, {"player", "..."}};
    return fallback;
}

DialogueConfig DialogueConfig::fromJson(const std::optional<nlohmann::json>& document) {
    DialogueConfig config;
    if (!document || !document->is_object()) {
        return config;
    }
    const auto found = document->find("dialogues");
    if (found == document->end() || !found->is_array()) {
        return config;
    }
    for (const nlohmann::json& dialogue : *found) {
        // A dialogue without usable lines is still stored, empty, so that indices match the file
        // and it counts in the draw.
        config.dialogues.push_back(readLines(dialogue));
    }
    return config;
}

const DialogueLines& DialogueConfig::linesOf(std::size_t index) const {
    // The returned reference points into this config unless it is the static fall-back, so it
    // lasts no longer than the config does.
    if (index >= dialogues.size() || dialogues[index].empty()) {
        return fallbackLines();
    }
    return dialogues[index];
}

}  // namespace game
