#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/game_state.hpp"
#include "game/layers/falling_drops.hpp"

namespace engine {
struct App;
class Container;
class Shape;
}  // namespace engine

namespace game {

// Rain streaks that fall over the street and the heroine, and small splash rings on the
// ground. The drops are made once and only moved; a splash lives 0.2 s.
class Rain {
public:
    static constexpr int DROP_COUNT = 25;
    static constexpr double MIN_LENGTH = 6;
    static constexpr double MAX_LENGTH = 10;
    // Pixels per second.
    static constexpr double MIN_SPEED = 250;
    static constexpr double MAX_SPEED = 350;
    static constexpr std::uint32_t DROP_COLOR = 0xAADDFF;
    static constexpr double DROP_ALPHA = 0.35;
    static constexpr double SPLASH_CHANCE = 0.15;
    static constexpr double SPLASH_TOP = 80;
    // The band ends 20 px above the screen's bottom.
    static constexpr double SPLASH_BAND_HEIGHT = 92;
    static constexpr double SPLASH_LIFE = 0.2;
    static constexpr double SPLASH_RADIUS = 3;
    static constexpr std::uint32_t SPLASH_COLOR = 0xFFFFFF;
    static constexpr double SPLASH_ALPHA = 0.4;

    using Drop = FallingDrops::Drop;
    struct Splash {
        double x;
        double y;
        // Seconds.
        double age;
        engine::Shape* graphic;
    };

    explicit Rain(engine::App& app);

    // Appends the layer with its drops spread over the whole screen.
    void init();
    // Hidden in the room; no new splashes in the idle view or the room.
    void setState(GameState newState);
    // Drops fall and splashes age in every state, also while the layer is hidden.
    void update(double delta);

    const engine::Container& layer() const { return *container; }
    const std::vector<Drop>& drops() const { return streaks->drops(); }
    // Oldest first.
    const std::vector<Splash>& splashes() const { return splashList; }
    bool splashEnabled() const { return splashesOn; }

private:
    void ageSplashes(double seconds);

    engine::App& app;
    engine::Container* container = nullptr;
    std::optional<FallingDrops> streaks;
    std::vector<Splash> splashList;
    bool splashesOn = true;
};

}  // namespace game
