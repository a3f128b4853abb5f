/*
 * Runs one dialogue at a time, from loading the enemy's face to the end callback. startDialogue
 * resets the state, waits for the face, draws a dialogue and shows its first line; update then
 * types it and, once auto-advance is on, moves through the rest. While the face loads `active` is
 * false, so update does nothing and onActivity only leaves a note in `pendingActivity`. init must
 * have completed first, since it creates the speech box.
 */
#include "game/scenes/dialogue_scene.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/asset_loader.hpp"
#include "engine/random/random_source.hpp"
#include "engine/scene/stage.hpp"
#include "game/frame_time.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/scenes/speech_box.hpp"

namespace game {

std::string DialogueScene::enemyFacePath(int enemyKind) {
    return "./assets/character/enemy" + std::to_string(enemyKind) + "/face.png";
}

DialogueScene::DialogueScene(engine::App& gameApp) : app(gameApp) {}

DialogueScene::~DialogueScene() = default;

engine::Task<void> DialogueScene::init() {
    if (soundManager == nullptr) {
        throw std::logic_error("the dialogue needs its sound manager before init");
    }
    dialogueConfig = DialogueConfig::fromJson(app.assets.json(DIALOGUE_PATH));
    auto loading = app.assets.loadImage(PLAYER_FACE_PATH);
    const engine::Image::Decoded face = co_await std::move(loading);
    if (!face.image) {
        throw std::runtime_error(std::string("cannot load the heroine's face ") + PLAYER_FACE_PATH +
                                 ": " + face.error);
    }
    playerFaceTexture = face.image;
    // The heroine's face stands in until an enemy's is loaded.
    enemyFaceTexture = face.image;
    speechBox = std::make_unique<SpeechBox>(
        app.stage, playerFaceTexture,
        soundManager->makeEffect(TYPING_SOUND_PATH, SoundEffect::Way::RESTARTED_CLIP));
}

engine::Task<void> DialogueScene::startDialogue(int enemyKind, bool userActive, EndCallback onEnd) {
    onDialogueEnd = std::move(onEnd);
    currentLineIndex = 0;
    active = false;
    speechBox->show();
    autoAdvance = false;
    autoAdvanceTimer = 0;
    pendingActivity = false;
    speechBox->stopTyping();

    auto loading = app.assets.loadImage(enemyFacePath(enemyKind));
    const engine::Image::Decoded face = co_await std::move(loading);
    // An enemy face that cannot be loaded does not stop the encounter; the heroine's is shown
    // instead.
    enemyFaceTexture = face.image ? face.image : playerFaceTexture;

    const std::size_t count = dialogueConfig.dialogueCount();
    // With 4 dialogues a draw of 0.6 gives floor(2.4), index 2. An index past the end would get
    // the fall-back lines.
    lines = count == 0 ? DialogueConfig::fallbackLines()
                       : dialogueConfig.linesOf(
                             static_cast<std::size_t>(std::floor(app.random.next() * count)));

    speechBox->bringToFront();
    showLine(lines.front());
    active = true;
    if (userActive || pendingActivity) {
        autoAdvance = true;
        pendingActivity = false;
    }
}

void DialogueScene::onActivity() {
    if (!active) {
        pendingActivity = true;
        return;
    }
    autoAdvance = true;
}

void DialogueScene::update(double delta) {
    if (!active) {
        return;
    }
    // `delta` counts sixtieths of a second, so 1 is about 16.7 ms.
    const double ms = delta * 1000 / 60;
    if (speechBox->type(ms)) {
        autoAdvanceTimer = 0;
    }
    // The wait grows only while auto-advance is on, so a line completed earlier still stays 2000
    // ms after the user begins typing.
    if (autoAdvance && speechBox->isComplete()) {
        autoAdvanceTimer += ms;
        if (hasReached(autoAdvanceTimer, AUTO_ADVANCE_DELAY)) {
            autoAdvanceTimer = 0;
            nextLine();
        }
    }
}

void DialogueScene::showLine(const DialogueLine& line) {
    speechBox->setFace(line.speaker == "enemy" ? enemyFaceTexture : playerFaceTexture);
    speechBox->startText(line.text);
}

void DialogueScene::nextLine() {
    ++currentLineIndex;
    if (currentLineIndex >= lines.size()) {
        endDialogue();
        return;
    }
    showLine(lines[currentLineIndex]);
}

void DialogueScene::endDialogue() {
    active = false;
    speechBox->hide();
    autoAdvance = false;
    autoAdvanceTimer = 0;
    // Moved out first: the callback may start the next encounter's dialogue.
    auto onEnd = std::move(onDialogueEnd);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly, and before
    // the call, which may set a new one.
    onDialogueEnd = nullptr;
    if (onEnd) {
        onEnd();
    }
}

}  // namespace game
