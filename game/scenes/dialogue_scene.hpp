#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/async/task.hpp"
#include "game/scenes/dialogue_config.hpp"

namespace engine {
struct App;
class Image;
}  // namespace engine

namespace game {

class SoundManager;
class SpeechBox;

// The exchange that opens every encounter: a randomly chosen dialogue typed out line by line in
// the speech box. Lines move on by themselves only once the user is known to be typing; the
// end callback then starts the fight.
class DialogueScene {
public:
    using EndCallback = std::function<void()>;

    static constexpr double AUTO_ADVANCE_DELAY = 2000;
    static constexpr const char* DIALOGUE_PATH = "./assets/dialogue/battle.json";
    static constexpr const char* PLAYER_FACE_PATH = "./assets/character/gal/face.png";
    static constexpr const char* TYPING_SOUND_PATH = "./assets/sound/Keyboard_typing.mp3";

    // "./assets/character/enemyN/face.png" for kind N.
    static std::string enemyFacePath(int enemyKind);

    explicit DialogueScene(engine::App& app);
    ~DialogueScene();
    DialogueScene(const DialogueScene&) = delete;
    DialogueScene& operator=(const DialogueScene&) = delete;

    // Given before `init`.
    void setSoundManager(SoundManager& sounds) { soundManager = &sounds; }
    // Reads the dialogue file and builds the hidden box on top of the stage. Throws when the
    // heroine's face cannot be loaded.
    engine::Task<void> init();

    // Shows the box, waits for the enemy's face, then types the first line. `userActive` is
    // whether the user counts as typing now; `onEnd` is called once, 2000 ms after the last
    // line is complete.
    engine::Task<void> startDialogue(int enemyKind, bool userActive, EndCallback onEnd);
    // The user typed: lines advance from now on (remembered while the face loads).
    void onActivity();
    void update(double delta);
    bool isActive() const { return active; }

    bool isAutoAdvancing() const { return autoAdvance; }
    std::size_t lineIndex() const { return currentLineIndex; }
    const SpeechBox& box() const { return *speechBox; }

private:
    void showLine(const DialogueLine& line);
    void nextLine();
    void endDialogue();

    engine::App& app;
    SoundManager* soundManager = nullptr;
    DialogueConfig dialogueConfig;
    std::unique_ptr<SpeechBox> speechBox;
    std::shared_ptr<const engine::Image> playerFaceTexture;
    std::shared_ptr<const engine::Image> enemyFaceTexture;
    DialogueLines lines;
    std::size_t currentLineIndex = 0;
    bool active = false;
    bool autoAdvance = false;
    double autoAdvanceTimer = 0;
    bool pendingActivity = false;
    EndCallback onDialogueEnd;
};

}  // namespace game
