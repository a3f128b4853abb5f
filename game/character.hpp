#pragma once

#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/game_state.hpp"
#include "game/sprite_animator.hpp"

namespace engine {
struct App;
}

namespace game {

// The heroine: her sprite strip, shown, hidden and animated for the game's state.
class Character {
public:
    static constexpr double HOME_X = 120;
    static constexpr double HOME_Y = 90;
    static constexpr std::string_view STRIP_PATH = "./assets/character/gal/main.png";
    static constexpr std::string_view TAG_PATH = "./assets/character/gal/main.json";

    // Her tags when the tag file cannot be read.
    static AnimationTags builtInTags();

    explicit Character(engine::App& app);

    // Loads her strip and appends her, idling, at the home position. Throws when the strip
    // cannot be loaded.
    engine::Task<void> init();

    void setState(GameState newState);
    void setAnimation(const std::string& name, bool loop, SpriteAnimator::EndCallback onEnd = {});
    void setPosition(double x, double y) { sprites.setPosition(x, y); }
    void resetPosition() { setPosition(HOME_X, HOME_Y); }
    // True mirrors her left to right about her centre.
    void setFlip(bool flipped) { sprites.setFlip(flipped); }
    void bringToFront() { sprites.bringToFront(); }
    double getAnimationTime(std::string_view name, double fraction) const {
        return sprites.getAnimationTime(name, fraction);
    }
    void update(double delta) { sprites.update(delta); }

    const SpriteAnimator& animator() const { return sprites; }

private:
    engine::App& app;
    SpriteAnimator sprites;
    GameState state = GameState::IDLE;
};

}  // namespace game
