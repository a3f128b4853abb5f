#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/scene/rect.hpp"
#include "game/animation_tags.hpp"

namespace engine {
class AssetLoader;
class Container;
class Picture;
}  // namespace engine

namespace game {

// Plays named animations cut from one strip of equal frames, shared by the heroine and the
// enemies. The frames are rectangles of the one decoded image; the sprite is anchored at its
// frame's centre. A hidden sprite is paused.
class SpriteAnimator {
public:
    using EndCallback = std::function<void()>;

    static constexpr int FRAME_WIDTH = 192;
    static constexpr int FRAME_HEIGHT = 96;

    // `builtIn` stands in for a tag file that cannot be read.
    explicit SpriteAnimator(AnimationTags builtIn, int frameWidth = FRAME_WIDTH,
                            int frameHeight = FRAME_HEIGHT);

    // Loads the strip and its tag file, cuts the strip and appends the sprite to `parent` on
    // the first frame of "idle". Throws when the strip cannot be loaded.
    engine::Task<void> init(engine::AssetLoader& assets, std::string stripPath, std::string tagPath,
                            engine::Container& parent);

    // Null before `init` and after `destroy`.
    engine::Picture* sprite() const { return spriteNode; }

    // Starts a tag from its first frame; an unknown tag leaves the current one playing. A
    // one-shot with an end callback always ends, since the game waits for it: a tag the file
    // lacks plays from the built-in table, or, missing there too, ends at the next update
    // without changing the frame shown.
    void setAnimation(const std::string& name, bool loop, EndCallback onEnd = {});
    // Gathers the frame delta's time and takes at most one frame step.
    void update(double delta);
    void resetFrameTimer() { frameTimer = 0; }
    // floor(frames of the tag × fraction) frame durations in ms; 0 for an unknown tag.
    double getAnimationTime(std::string_view name, double fraction) const;
    // Removes the sprite and drops the frames; the decoded image stays in the loader's cache.
    void destroy();

    // The sprite's placement; each does nothing before `init`.
    void setPosition(double x, double y);
    // True mirrors the sprite left to right about its centre.
    void setFlip(bool flipped);
    void setVisible(bool visible);
    void bringToFront();
    bool isVisible() const;
    // The x of the frame's centre; 0 without a sprite.
    double x() const;

    const std::string& animationName() const { return currentAnimation; }
    int frameIndex() const { return currentFrame; }
    bool hasEnded() const { return animationEnded; }
    // The frames cut from the strip, in strip order.
    const std::vector<engine::Rect>& frames() const { return textures; }
    double frameDuration() const { return animations.frameDuration(); }

private:
    void step();
    void end();
    void showFrame(int index);

    AnimationTags builtIn;
    int frameWidth;
    int frameHeight;
    engine::Picture* spriteNode = nullptr;
    std::vector<engine::Rect> textures;
    AnimationTags animations;
    std::string currentAnimation = "idle";
    // The frames of the current tag; none when it has none to play.
    std::optional<AnimationRange> playing;
    int currentFrame = 0;
    double frameTimer = 0;
    bool loop = true;
    EndCallback onAnimationEnd;
    bool animationEnded = false;
};

}  // namespace game
