/*
 * Builds the rain layer and runs it each tick: it may add a splash, moves the drops through
 * FallingDrops, then ages the splashes. init must run before the other methods, since the
 * container and the drops are created there. setState only switches the layer's visibility and new
 * splashes, so rings already made still run out.
 */
#include "game/layers/rain.hpp"

#include <cstddef>
#include <memory>

#include "engine/app.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/random_draws.hpp"
#include "game/screen_size.hpp"

namespace game {

Rain::Rain(engine::App& gameApp) : app(gameApp) {}

void Rain::init() {
    auto layer = std::make_unique<engine::Container>();
    container = layer.get();
    // The drops are held in an optional because they need the container, which does not exist when
    // Rain is constructed.
    streaks.emplace(*container, app.random, DROP_COUNT,
                    DropLook{.minLength = MIN_LENGTH,
                             .maxLength = MAX_LENGTH,
                             .minSpeed = MIN_SPEED,
                             .maxSpeed = MAX_SPEED,
                             .color = DROP_COLOR,
                             .alpha = DROP_ALPHA});
    app.stage.addChild(std::move(layer));
}

void Rain::setState(GameState newState) {
    container->setVisible(newState != GameState::ROOM_SCENE);
    splashesOn = newState != GameState::IDLE_SCENE && newState != GameState::ROOM_SCENE;
}

void Rain::update(double delta) {
    const double seconds = delta / 60;
    // At most one splash a tick, so their rate follows the tick rate.
    if (splashesOn && app.random.next() < SPLASH_CHANCE) {
        const double x = drawBetween(app.random, 0, SCREEN_SIZE.width);
        const double y = drawBetween(app.random, SPLASH_TOP, SPLASH_TOP + SPLASH_BAND_HEIGHT);
        splashList.push_back({x, y, 0, container->emplaceChild<engine::Shape>()});
    }
    streaks->fall(seconds);
    // Runs after the spawn, so a new splash ages at once: with a delta of 1 its first radius is 3
    // * (1 / 60) / 0.2 = 0.25.
    ageSplashes(seconds);
}

void Rain::ageSplashes(double seconds) {
    // Newest to oldest, so that removing one leaves the rest of the walk in place.
    for (std::size_t i = splashList.size(); i-- > 0;) {
        Splash& splash = splashList[i];
        splash.age += seconds;
        const double progress = splash.age / SPLASH_LIFE;
        if (progress >= 1) {
            splash.graphic->destroy();
            splashList.erase(splashList.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase leaves the splash reference invalid, so the drawing below must be skipped.
            continue;
        }
        // The ring is redrawn as it grows and fades: at 0.1 s progress is 0.5, giving radius 1.5
        // and opacity 0.2.
        splash.graphic->clear()
            .circle(splash.x, splash.y, SPLASH_RADIUS * progress)
            .stroke(1, SPLASH_COLOR, SPLASH_ALPHA * (1 - progress));
    }
}

}  // namespace game
