/*
 * Drives one sprite animator as an enemy: construction supplies the fallback tags, init loads the
 * strip and tag file of a kind, and later animation changes go straight to the animator.
 */
#include "game/enemy.hpp"

#include "engine/app.hpp"
#include "engine/scene/stage.hpp"

namespace game {

AnimationTags Enemy::builtInTags() {
    return AnimationTags(
        {{"idle", {0, 3}}, {"walking_right", {4, 7}}, {"attack", {8, 14}}, {"down", {15, 23}}});
}

std::string Enemy::assetPath(int kind, std::string_view file) {
    return "./assets/character/enemy" + std::to_string(kind) + "/" + std::string(file);
}

Enemy::Enemy(engine::App& gameApp) : app(gameApp), sprites(builtInTags()) {}

engine::Task<void> Enemy::init(int kind) {
    auto load = sprites.init(app.assets, assetPath(kind, "main.png"), assetPath(kind, "main.json"),
                             app.stage);
    co_await std::move(load);
    // The load must be over first, since until then there is no sprite to hide or place.
    sprites.setVisible(false);
    sprites.setPosition(0, 0);
}

void Enemy::setAnimation(const std::string& name, bool loop, SpriteAnimator::EndCallback onEnd) {
    sprites.setAnimation(name, loop, std::move(onEnd));
}

}  // namespace game
