/*
 * Plays a fight by reacting to a phase machine. Each update advances `fight`, and the action it
 * returns decides whether the figures are moved, an attack or a fall begins, or the battle ends.
 * Attack and fall hand control back the other way: the animation's end starts a pause, and the
 * pause then tells `fight` to go on. setupBattle must have completed before startBattle, because
 * the steps of a running fight use `enemy` without a null check. `pendingSteps` holds the ids of
 * timers still to fire.
 */
#include "game/scenes/battle_scene.hpp"

#include <utility>

#include "engine/app.hpp"
#include "engine/random/random_source.hpp"
#include "game/character.hpp"
#include "game/enemy.hpp"
#include "game/layers/sound_manager.hpp"

namespace game {

BattleScene::BattleScene(engine::App& gameApp, Character& heroine, SoundManager& sounds)
    : app(gameApp),
      character(heroine),
      swingSwordSound(sounds.makeEffect(SWORD_SOUND_PATH, SoundEffect::Way::PRELOADED_COPY)) {}

BattleScene::~BattleScene() {
    // The timers belong to the app and their callbacks capture `this`, so one left running would
    // call into a destroyed scene.
    clearPendingSteps();
}

engine::Task<void> BattleScene::setupBattle(int enemyKind, double loseChance) {
    fight.setUp(loseChance);
    // A figure left by a fight that was called off goes first.
    removeEnemy();
    // The figure stays local until it has loaded, so a failed load leaves `enemy` null and update
    // never animates a half-loaded one.
    auto figure = std::make_unique<Enemy>(app);
    auto loading = figure->init(enemyKind);
    co_await std::move(loading);
    enemy = std::move(figure);

    holdsHeroine = true;
    character.setPosition(BattlePhases::PLAYER_START_X, BattlePhases::FIGHTER_Y);
    character.setFlip(false);
    character.setAnimation("attack_idle", true);
    enemy->setPosition(BattlePhases::ENEMY_START_X, BattlePhases::FIGHTER_Y);
    enemy->setFlip(false);
    enemy->setAnimation("idle", true);
    enemy->show();
    character.bringToFront();
}

void BattleScene::startBattle(EndCallback onEnd) {
    onBattleEnd = std::move(onEnd);
    fight.start(app.random.next());
}

void BattleScene::update(double delta) {
    if (enemy) {
        enemy->update(delta);
    }
    switch (fight.advance(delta)) {
        case BattlePhases::Action::NONE:
            break;
        case BattlePhases::Action::MOVE:
            placeFighters();
            break;
        case BattlePhases::Action::START_ATTACK:
            startAttack();
            break;
        case BattlePhases::Action::START_DOWN:
            startDown();
            break;
        case BattlePhases::Action::END:
            endBattle();
            break;
    }
}

void BattleScene::resetCharacter() {
    holdsHeroine = false;
    character.setFlip(false);
    character.resetPosition();
    character.setAnimation("idle", true);
}

void BattleScene::cancelBattle() {
    fight.stop();
    clearPendingSteps();
    removeEnemy();
    onBattleEnd = nullptr;
    if (holdsHeroine) {
        // Also drops the end action of an attack or fall she was playing.
        resetCharacter();
    }
}

void BattleScene::placeFighters() {
    character.setPosition(fight.playerX(), BattlePhases::FIGHTER_Y);
    enemy->setPosition(fight.enemyX(), BattlePhases::FIGHTER_Y);
}

void BattleScene::startAttack() {
    // attackFinished is reached in two waits: the animation's end, then 500 ms on a timer.
    character.setAnimation("attack", false,
                           [this] { after(ATTACK_PAUSE_MS, [this] { fight.attackFinished(); }); });
    after(character.getAnimationTime("attack", SWORD_FRACTION), [this] { swingSwordSound.play(); });
    enemy->setAnimation("attack", false);
}

void BattleScene::startDown() {
    auto pauseThenEnd = [this] { after(DOWN_PAUSE_MS, [this] { fight.downFinished(); }); };
    if (fight.playerWon()) {
        enemy->setAnimation("down", false, pauseThenEnd);
    } else {
        // Only the loser falls and carries the end callback; a winning enemy goes back to its
        // looped idle.
        enemy->setAnimation("idle", true);
        character.setAnimation("down", false, pauseThenEnd);
    }
}

void BattleScene::endBattle() {
    fight.stop();
    clearPendingSteps();
    removeEnemy();
    // The callback is taken out and the member cleared before the call, so a callback that starts
    // another battle does not have its new one wiped. The heroine stays where she fell or stood:
    // `holdsHeroine` remains set until resetCharacter.
    auto onEnd = std::move(onBattleEnd);
    onBattleEnd = nullptr;
    if (onEnd) {
        onEnd(fight.playerWon());
    }
}

void BattleScene::after(double ms, std::function<void()> step) {
    // The callback needs its own id, which is known only once setTimeout has returned, so both
    // share a cell that is filled afterwards.
    auto id = std::make_shared<engine::Timers::Id>();
    *id = app.timers.setTimeout(ms, [this, id, step = std::move(step)] {
        pendingSteps.erase(*id);
        if (fight.isActive()) {
            step();
        }
    });
    pendingSteps.insert(*id);
}

void BattleScene::clearPendingSteps() {
    for (const engine::Timers::Id id : pendingSteps) {
        app.timers.clear(id);
    }
    pendingSteps.clear();
}

void BattleScene::removeEnemy() {
    if (enemy) {
        enemy->destroy();
        enemy.reset();
    }
}

}  // namespace game
