#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "game/layers/sound_effect.hpp"

namespace engine {
class Container;
class Image;
class Picture;
class Text;
}  // namespace engine

namespace game {

// The speech box at the bottom of the screen with its typewriter: a face beside a text that is
// revealed one character every 50 ms, a typing click for every character that is not a space.
// Its owner decides what the text is, when it starts and what follows a finished line.
class SpeechBox {
public:
    static constexpr double CHARACTER_MS = 50;
    static constexpr double BOX_X = 8;
    static constexpr double BOX_Y = 134;
    static constexpr double BOX_WIDTH = 224;
    static constexpr double BOX_HEIGHT = 50;
    static constexpr double FACE_X = 14;
    static constexpr double FACE_Y = 141;
    static constexpr double FACE_SIZE = 36;
    static constexpr double TEXT_X = 56;
    static constexpr double TEXT_Y = 144;
    static constexpr double WRAP_WIDTH = 168;

    // Appends the box, hidden, above the other children of `parent`.
    SpeechBox(engine::Container& parent, std::shared_ptr<const engine::Image> face,
              SoundEffect typingSound);

    void show();
    void hide();
    bool isShown() const;
    void bringToFront();
    // Drawn at 36 × 36 whatever the image's own size.
    void setFace(std::shared_ptr<const engine::Image> face);

    // Empties the shown text and starts typing `text` from its first character.
    void startText(std::string text);
    // Gathers `ms` towards the next character and reveals at most one; a longer frame carries
    // its remainder to the following calls. True in the call that completes the text.
    bool type(double ms);
    bool isComplete() const { return textComplete; }
    const std::string& displayedText() const;
    // Cuts a click that is still sounding.
    void stopTyping() { typing.stop(); }

    const engine::Picture& faceNode() const { return *faceNode_; }
    const engine::Text& textNode() const { return *textNode_; }

private:
    // The bytes of the character that starts at `charIndex`, so that a multi-byte character
    // is never cut in half.
    std::size_t nextCharacterLength() const;

    engine::Container* container;
    engine::Picture* faceNode_;
    engine::Text* textNode_;
    SoundEffect typing;
    std::string currentText;
    // Bytes of `currentText` revealed so far.
    std::size_t charIndex = 0;
    double charTimer = 0;
    bool textComplete = false;
};

}  // namespace game
