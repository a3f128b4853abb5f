#pragma once

#include <cstdint>
#include <vector>

#include "game/game_state.hpp"

namespace engine {
struct App;
class Container;
}  // namespace engine

namespace game {

// Dark blurred cables that sweep up over the street while the heroine walks: a group of one to
// three every 4 to 10 s of "ACTIVE" time, each group blurred on its own.
class PowerLines {
public:
    // Seconds of "ACTIVE" time between two groups.
    static constexpr double MIN_SPAWN_TIME = 4;
    static constexpr double MAX_SPAWN_TIME = 10;
    static constexpr int MAX_CABLES = 3;
    static constexpr double MAX_OFFSET = 80;
    static constexpr double MIN_SPACING = 8;
    static constexpr double MAX_SPACING = 14;
    static constexpr double CABLE_WIDTH = 4;
    static constexpr std::uint32_t CABLE_COLOR = 0x000000;
    static constexpr double CABLE_ALPHA = 0.6;
    // The curve's control point lies this far below its ends.
    static constexpr double SAG = 45;
    static constexpr double CABLE_LEFT = -100;
    static constexpr double CABLE_MIDDLE = 120;
    static constexpr double CABLE_RIGHT = 340;
    // Screen height + 50.
    static constexpr double START_Y = 242;
    // Pixels per second, upwards.
    static constexpr double RISE_SPEED = 200;
    static constexpr double REMOVAL_Y = -100;
    static constexpr double BLUR_STRENGTH = 3;
    static constexpr int BLUR_QUALITY = 2;

    struct Line {
        double y;
        engine::Container* container;
    };

    explicit PowerLines(engine::App& app);

    // Appends the empty layer and draws the time to the first group.
    void init();
    // Shown in "IDLE" and "ACTIVE"; live groups are kept, frozen, while hidden.
    void setState(GameState newState);
    // Spawns and moves only in "ACTIVE".
    void update(double delta);

    const engine::Container& layer() const { return *container; }
    // Oldest first.
    const std::vector<Line>& lines() const { return lineList; }
    double spawnTimer() const { return spawnSeconds; }
    double nextSpawnTime() const { return nextSpawnSeconds; }

private:
    void createGroup();

    engine::App& app;
    engine::Container* container = nullptr;
    std::vector<Line> lineList;
    GameState state = GameState::IDLE;
    double spawnSeconds = 0;
    double nextSpawnSeconds = 0;
};

}  // namespace game
