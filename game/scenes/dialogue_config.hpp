#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct DialogueLine {
    // "enemy" shows the enemy's face; anything else the heroine's.
    std::string speaker;
    std::string text;
    bool operator==(const DialogueLine&) const = default;
};

using DialogueLines = std::vector<DialogueLine>;

// The encounter dialogues as read from the dialogue file. What the file gets wrong costs only
// that part: a document without a list of dialogues has none, a dialogue without lines and a
// line without a text count as missing, and every dialogue with nothing to say is replaced by
// the two fall-back lines when it is chosen.
class DialogueConfig {
public:
    // Longer texts could not fit the box anyway, and each typed character lays its line out
    // again, so a huge text would stall every frame.
    static constexpr std::size_t MAX_TEXT_CHARACTERS = 200;

    static const DialogueLines& fallbackLines();

    // Nothing (a missing or unreadable file) gives no dialogues.
    static DialogueConfig fromJson(const std::optional<nlohmann::json>& document);

    std::size_t dialogueCount() const { return dialogues.size(); }
    // The lines of dialogue `index`, or the fall-back lines when it has none.
    const DialogueLines& linesOf(std::size_t index) const;

private:
    std::vector<DialogueLines> dialogues;
};

}  // namespace game
