/*
 * Draws a framed face and text and reveals the text bit by bit. `startText` resets the progress,
 * and the owner then calls `type` with the elapsed time until it reports the end. Showing and
 * hiding touch only the container, so they neither pause nor restart the typing.
 */
#include "game/scenes/speech_box.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/text.hpp"
#include "game/frame_time.hpp"
#include "game/pixel_font.hpp"

namespace game {

SpeechBox::SpeechBox(engine::Container& parent, std::shared_ptr<const engine::Image> face,
                     SoundEffect typingSound)
    : typing(std::move(typingSound)) {
    auto root = std::make_unique<engine::Container>();
    // The parent owns the nodes once they are added, so these pointers are good only while it
    // keeps the box.
    container = root.get();
    container->setVisible(false);
    container->emplaceChild<engine::Shape>()
        ->roundRect(BOX_X, BOX_Y, BOX_WIDTH, BOX_HEIGHT, 4)
        .fill(0x000000, 0.85)
        .stroke(2, 0xFFFFFF, 0.8);
    faceNode_ = container->emplaceChild<engine::Picture>(std::move(face));
    faceNode_->setPosition(FACE_X, FACE_Y);
    faceNode_->setSize(FACE_SIZE, FACE_SIZE);
    textNode_ = container->emplaceChild<engine::Text>(
        std::string(), engine::TextStyle{.fontFamily = PIXEL_FONT_FAMILY,
                                         .fontSize = 8,
                                         .fill = 0xFFFFFF,
                                         .wordWrapWidth = WRAP_WIDTH});
    textNode_->setPosition(TEXT_X, TEXT_Y);
    parent.addChild(std::move(root));
}

void SpeechBox::show() {
    container->setVisible(true);
}

void SpeechBox::hide() {
    container->setVisible(false);
}

bool SpeechBox::isShown() const {
    return container->visible();
}

void SpeechBox::bringToFront() {
    container->bringToFront();
}

void SpeechBox::setFace(std::shared_ptr<const engine::Image> face) {
    // The picture keeps its stretched size across images.
    faceNode_->setImage(std::move(face));
}

void SpeechBox::startText(std::string text) {
    currentText = std::move(text);
    charIndex = 0;
    charTimer = 0;
    textComplete = false;
    textNode_->setText(std::string());
}

bool SpeechBox::type(double ms) {
    if (textComplete) {
        return false;
    }
    charTimer += ms;
    if (!hasReached(charTimer, CHARACTER_MS)) {
        return false;
    }
    // Keeps the surplus: a call with 130 ms reveals one character and leaves 80, enough for the
    // next call to reveal another.
    charTimer -= CHARACTER_MS;
    // An empty text skips this block and is complete once the first 50 ms have passed.
    if (charIndex < currentText.size()) {
        const std::size_t start = charIndex;
        charIndex += nextCharacterLength();
        textNode_->setText(currentText.substr(0, charIndex));
        if (currentText[start] != ' ') {
            typing.play();
        }
    }
    textComplete = charIndex >= currentText.size();
    return textComplete;
}

const std::string& SpeechBox::displayedText() const {
    return textNode_->text();
}

std::size_t SpeechBox::nextCharacterLength() const {
    // The high bits of the first UTF-8 byte give the length: 0xC3 & 0xE0 is 0xC0, so "é" takes 2
    // bytes. A byte that fits none of the patterns counts as one, so typing always moves forward.
    const auto lead = static_cast<unsigned char>(currentText[charIndex]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
    }
    // A sequence cut short by the end of the text ends with it.
    return std::min(length, currentText.size() - charIndex);
}

}  // namespace game
