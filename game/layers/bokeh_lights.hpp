#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/game_state.hpp"

namespace engine {
struct App;
class Container;
class Shape;
}  // namespace engine

namespace game {

// Soft coloured out-of-focus lights drifting in and out over the idle view. The layer is
// blurred as one picture, so overlapping lights blend before the blur.
class BokehLights {
public:
    static constexpr std::array<std::uint32_t, 5> COLORS = {0xFF0000, 0xFFFF00, 0xAAFF00, 0xFF6600,
                                                            0xFF00AA};
    static constexpr double MIN_RADIUS = 8;
    static constexpr double MAX_RADIUS = 25;
    // Seconds.
    static constexpr double SPAWN_INTERVAL = 1.2;
    static constexpr std::size_t MAX_LIGHTS = 4;
    static constexpr double FADE_IN = 1.5;
    static constexpr double HOLD = 2;
    static constexpr double FADE_OUT = 1.5;
    static constexpr double TOTAL_LIFE = FADE_IN + HOLD + FADE_OUT;
    static constexpr double PEAK_ALPHA = 0.6;
    static constexpr double BLUR_STRENGTH = 15;
    static constexpr int BLUR_QUALITY = 3;

    struct Light {
        double x;
        double y;
        // The radius.
        double size;
        std::uint32_t color;
        // Seconds.
        double age;
        double totalLife;
        engine::Shape* graphic;
    };

    // A light's opacity at `age` seconds: fades in, holds, fades out, then 0.
    static double alphaAt(double age);

    explicit BokehLights(engine::App& app);

    // Appends the empty layer with its blur.
    void init();
    // Leaving "IDLE_SCENE" removes every light at once; the spawn timer is kept.
    void setState(GameState newState);
    // Lights spawn and age only in "IDLE_SCENE".
    void update(double delta);

    const engine::Container& layer() const { return *container; }
    // Oldest first.
    const std::vector<Light>& lights() const { return lightList; }
    double spawnTimer() const { return spawnSeconds; }

private:
    void createLight();
    void clearLights();

    engine::App& app;
    engine::Container* container = nullptr;
    std::vector<Light> lightList;
    GameState state = GameState::IDLE;
    double spawnSeconds = 0;
};

}  // namespace game
