#include "game/sprite_animator.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/assets/asset_loader.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/picture.hpp"
#include "game/frame_time.hpp"

namespace game {

SpriteAnimator::SpriteAnimator(AnimationTags fallback, int width, int height)
    : builtIn(std::move(fallback)), frameWidth(width), frameHeight(height) {}

engine::Task<void> SpriteAnimator::init(engine::AssetLoader& assets, std::string stripPath,
                                        std::string tagPath, engine::Container& parent) {
    auto loadStrip = assets.loadImage(std::move(stripPath));
    const engine::Image::Decoded strip = co_await std::move(loadStrip);
    if (!strip.image) {
        throw std::runtime_error(strip.error);
    }
    auto fetchTags = assets.fetchJson(std::move(tagPath));
    const std::optional<nlohmann::json> tagFile = co_await std::move(fetchTags);
    animations = AnimationTags::fromTagFile(tagFile, builtIn);

    // A partial frame at the right of the strip is dropped.
    const int count = strip.image->width() / frameWidth;
    textures.clear();
    for (int i = 0; i < count; ++i) {
        textures.push_back(
            engine::Rect{double(i * frameWidth), 0, double(frameWidth), double(frameHeight)});
    }
    spriteNode = parent.emplaceChild<engine::Picture>(strip.image);
    spriteNode->setAnchor(0.5, 0.5);
    // A strip narrower than one frame shows nothing rather than the whole image.
    spriteNode->setSourceRect(engine::Rect{});
    const AnimationRange* idle = animations.find(currentAnimation);
    playing = idle ? std::optional(*idle) : std::nullopt;
    currentFrame = idle ? idle->start : 0;
    showFrame(currentFrame);
}

void SpriteAnimator::setAnimation(const std::string& name, bool loopIt, EndCallback onEnd) {
    const bool awaited = !loopIt && onEnd;
    const AnimationRange* range = animations.find(name);
    if (!range && awaited) {
        range = builtIn.find(name);
    }
    if (!range && !awaited) {
        return;
    }
    currentAnimation = name;
    playing = range ? std::optional(*range) : std::nullopt;
    loop = loopIt;
    onAnimationEnd = std::move(onEnd);
    animationEnded = false;
    frameTimer = 0;
    if (playing) {
        currentFrame = playing->start;
        showFrame(currentFrame);
    }
}

void SpriteAnimator::update(double delta) {
    if (!spriteNode || !spriteNode->visible() || animationEnded) {
        return;
    }
    if (!playing) {
        // A one-shot without frames ends here rather than inside setAnimation, so its callback
        // never runs in the middle of its caller; a loop without frames stands still.
        if (!loop) {
            end();
        }
        return;
    }
    frameTimer += delta * 1000 / 60;
    if (hasReached(frameTimer, animations.frameDuration())) {
        frameTimer -= animations.frameDuration();
        step();
    }
}

void SpriteAnimator::step() {
    currentFrame += 1;
    if (currentFrame > playing->end) {
        if (loop) {
            currentFrame = playing->start;
        } else {
            currentFrame = playing->end;
            end();
            return;
        }
    }
    showFrame(currentFrame);
}

void SpriteAnimator::end() {
    animationEnded = true;
    // Taken out first: the callback may start another tag with a callback of its own.
    const EndCallback onEnd = std::exchange(onAnimationEnd, nullptr);
    if (onEnd) {
        onEnd();
    }
}

void SpriteAnimator::showFrame(int index) {
    // Indices outside the strip (a tag reaching past it, or one without frame numbers) keep
    // the frame already shown.
    if (spriteNode && index >= 0 && std::size_t(index) < textures.size()) {
        spriteNode->setSourceRect(textures[std::size_t(index)]);
    }
}

double SpriteAnimator::getAnimationTime(std::string_view name, double fraction) const {
    const AnimationRange* range = animations.find(name);
    if (!range) {
        return 0;
    }
    return std::floor(range->frameCount() * fraction) * animations.frameDuration();
}

void SpriteAnimator::destroy() {
    if (spriteNode) {
        spriteNode->destroy();
        spriteNode = nullptr;
    }
    textures.clear();
}

void SpriteAnimator::setPosition(double x, double y) {
    if (spriteNode) {
        spriteNode->setPosition(x, y);
    }
}

void SpriteAnimator::setFlip(bool flipped) {
    if (spriteNode) {
        spriteNode->setScale(flipped ? -1 : 1, 1);
    }
}

void SpriteAnimator::setVisible(bool visible) {
    if (spriteNode) {
        spriteNode->setVisible(visible);
    }
}

void SpriteAnimator::bringToFront() {
    if (spriteNode) {
        spriteNode->bringToFront();
    }
}

bool SpriteAnimator::isVisible() const {
    return spriteNode && spriteNode->visible();
}

double SpriteAnimator::x() const {
    return spriteNode ? spriteNode->x() : 0;
}

}  // namespace game
