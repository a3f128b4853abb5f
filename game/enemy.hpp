#pragma once

#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/sprite_animator.hpp"

namespace engine {
struct App;
}

namespace game {

// The figure of one encounter's enemy, set up and destroyed by the battle.
class Enemy {
public:
    // Its tags when the kind's tag file cannot be read.
    static AnimationTags builtInTags();
    // "./assets/character/enemyN/<file>" for kind N.
    static std::string assetPath(int kind, std::string_view file);

    explicit Enemy(engine::App& app);

    // Loads kind `kind` (1 to 5) and appends it hidden at (0, 0), idling. Throws when its strip
    // cannot be loaded.
    engine::Task<void> init(int kind);

    void show() { sprites.setVisible(true); }
    void hide() { sprites.setVisible(false); }
    void setAnimation(const std::string& name, bool loop, SpriteAnimator::EndCallback onEnd = {});
    void setPosition(double x, double y) { sprites.setPosition(x, y); }
    void setFlip(bool flipped) { sprites.setFlip(flipped); }
    // Does nothing before `init`: there is no sprite yet.
    void update(double delta) { sprites.update(delta); }
    // The x of the frame's centre; 0 before `init`.
    double getX() const { return sprites.x(); }
    void destroy() { sprites.destroy(); }

    const SpriteAnimator& animator() const { return sprites; }

private:
    engine::App& app;
    SpriteAnimator sprites;
};

}  // namespace game
