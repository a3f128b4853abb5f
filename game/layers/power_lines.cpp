/*
 * Spawns groups of curved cables at random intervals, moves them up and destroys them above the
 * screen. init must run before setState, which uses the container made there. Outside ACTIVE
 * neither the spawn timer nor the groups advance. A group is held both in the scene and in
 * lineList, and update removes it from both together.
 */
#include "game/layers/power_lines.hpp"

#include <cstddef>
#include <memory>

#include "engine/app.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/random_draws.hpp"

namespace game {

PowerLines::PowerLines(engine::App& gameApp) : app(gameApp) {}

void PowerLines::init() {
    auto layer = std::make_unique<engine::Container>();
    container = layer.get();
    spawnSeconds = 0;
    nextSpawnSeconds = drawBetween(app.random, MIN_SPAWN_TIME, MAX_SPAWN_TIME);
    app.stage.addChild(std::move(layer));
}

void PowerLines::setState(GameState newState) {
    state = newState;
    container->setVisible(newState == GameState::IDLE || newState == GameState::ACTIVE);
}

void PowerLines::update(double delta) {
    if (state != GameState::ACTIVE) {
        return;
    }
    const double seconds = delta / 60;
    spawnSeconds += seconds;
    if (spawnSeconds >= nextSpawnSeconds) {
        createGroup();
        // Time beyond the interval is dropped, and one tick makes at most one group, even after a
        // long delta.
        spawnSeconds = 0;
        nextSpawnSeconds = drawBetween(app.random, MIN_SPAWN_TIME, MAX_SPAWN_TIME);
    }
    // Newest to oldest; a group made above already rises in this tick.
    for (std::size_t i = lineList.size(); i-- > 0;) {
        Line& line = lineList[i];
        line.y -= RISE_SPEED * seconds;
        // A curve dips by half its SAG, so a group reaches at most 2 * 14 + 45 / 2 = 50.5 pixels
        // below its y, plus stroke and blur, and its cables are above the screen by -100.
        if (line.y < REMOVAL_Y) {
            line.container->destroy();
            lineList.erase(lineList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        line.container->setY(line.y);
    }
}

void PowerLines::createGroup() {
    const double offsetX = drawBetween(app.random, -MAX_OFFSET, MAX_OFFSET);
    const int count = 1 + static_cast<int>(drawIndex(app.random, MAX_CABLES));
    auto* group = container->emplaceChild<engine::Container>();
    // Separate draws can bring cables close together: cable 1 with a draw of 14 hangs at 14, cable
    // 2 with a draw of 8 at 16.
    for (int i = 0; i < count; ++i) {
        // Cable i hangs i spacings down, from one draw of its own (not a sum of draws).
        const double offsetY = i * drawBetween(app.random, MIN_SPACING, MAX_SPACING);
        group->emplaceChild<engine::Shape>()
            ->moveTo(CABLE_LEFT, offsetY)
            .quadraticCurveTo(CABLE_MIDDLE, offsetY + SAG, CABLE_RIGHT, offsetY)
            .stroke(CABLE_WIDTH, CABLE_COLOR, CABLE_ALPHA);
    }
    group->setPosition(offsetX, START_Y);
    group->setBlur(engine::BlurFilter{BLUR_STRENGTH, BLUR_QUALITY});
    lineList.push_back({START_Y, group});
}

}  // namespace game
