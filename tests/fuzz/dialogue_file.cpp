// The encounter dialogue file as the dialogue scene reads it, and the lines it then shows.
#include <cstddef>

#include "game/scenes/dialogue_config.hpp"
#include "tests/fuzz/content_file.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using fuzzing::require;

std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return count;
}

// Whether `text` is valid UTF-8, as the strict JSON writer checks it.
bool whole_characters(const std::string& text) {
    try {
        static_cast<void>(nlohmann::json(text).dump());
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = fuzzing::read_content_json(fuzzing::as_text(data, size));
    const game::DialogueConfig config = game::DialogueConfig::fromJson(document);
    // One past the end as well: the scene may choose a dialogue the file does not have.
    for (std::size_t index = 0; index <= config.dialogueCount(); ++index) {
        const game::DialogueLines& lines = config.linesOf(index);
        require(!lines.empty(), "every chosen dialogue has something to say");
        for (const game::DialogueLine& line : lines) {
            require(characters(line.text) <= game::DialogueConfig::MAX_TEXT_CHARACTERS,
                    "a line's text is bounded");
            require(whole_characters(line.text), "a shortened text keeps its last character whole");
        }
    }
    return 0;
}
