/*
 * Turns the game's state into what the sprite strip shows: whether it is visible and which
 * animation loops.
 */
#include "game/character.hpp"

#include "engine/app.hpp"
#include "engine/scene/stage.hpp"

namespace game {

// Both ends count, so "attack" has 27 - 12 + 1 = 16 frames, about 2.7 seconds at the default 6
// frames a second.
AnimationTags Character::builtInTags() {
    return AnimationTags({{"walking_ahead", {0, 3}},
                          {"idle", {4, 7}},
                          {"attack_idle", {8, 11}},
                          {"attack", {12, 27}},
                          {"down", {28, 35}}});
}

Character::Character(engine::App& gameApp) : app(gameApp), sprites(builtInTags()) {}

engine::Task<void> Character::init() {
    auto load = sprites.init(app.assets, std::string(STRIP_PATH), std::string(TAG_PATH), app.stage);
    co_await std::move(load);
    resetPosition();
}

void Character::setState(GameState newState) {
    // Setting the same state again must not restart the running animation. The state starts as
    // IDLE, so a first call with IDLE also changes nothing and leaves what init() set up.
    if (newState == state) {
        return;
    }
    state = newState;
    // Done for every real change, including those that hide her or leave the animation as it is.
    sprites.resetFrameTimer();
    switch (newState) {
        case GameState::IDLE_SCENE:
        case GameState::ROOM_SCENE:
            sprites.setVisible(false);
            break;
        case GameState::DIALOGUE_SCENE:
        case GameState::BATTLE_SCENE:
            // The battle has placed and animated her; she only needs to be seen.
            sprites.setVisible(true);
            break;
        case GameState::ACTIVE:
            sprites.setVisible(true);
            sprites.setAnimation("walking_ahead", true);
            break;
        case GameState::IDLE:
        case GameState::SHOP_SCENE:
            sprites.setVisible(true);
            sprites.setAnimation("idle", true);
            break;
    }
}

void Character::setAnimation(const std::string& name, bool loop,
                             SpriteAnimator::EndCallback onEnd) {
    sprites.setAnimation(name, loop, std::move(onEnd));
}

}  // namespace game
