#include "game/layers/bokeh_lights.hpp"

#include <cstddef>
#include <memory>

#include "engine/app.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "game/random_draws.hpp"
#include "game/screen_size.hpp"

namespace game {

double BokehLights::alphaAt(double age) {
    if (age < FADE_IN) {
        return PEAK_ALPHA * age / FADE_IN;
    }
    if (age < FADE_IN + HOLD) {
        return PEAK_ALPHA;
    }
    if (age < TOTAL_LIFE) {
        return PEAK_ALPHA * (1 - (age - FADE_IN - HOLD) / FADE_OUT);
    }
    return 0;
}

BokehLights::BokehLights(engine::App& gameApp) : app(gameApp) {}

void BokehLights::init() {
    auto layer = std::make_unique<engine::Container>();
    container = layer.get();
    container->setBlur(engine::BlurFilter{BLUR_STRENGTH, BLUR_QUALITY});
    app.stage.addChild(std::move(layer));
}

void BokehLights::setState(GameState newState) {
    state = newState;
    if (newState != GameState::IDLE_SCENE) {
        clearLights();
    }
}

void BokehLights::update(double delta) {
    if (state != GameState::IDLE_SCENE) {
        return;
    }
    const double seconds = delta / 60;
    spawnSeconds += seconds;
    // While every slot is taken the timer keeps growing, so a freed slot fills on the next tick.
    if (spawnSeconds >= SPAWN_INTERVAL && lightList.size() < MAX_LIGHTS) {
        createLight();
        spawnSeconds = 0;
    }
    // Newest to oldest, so that removing one leaves the rest of the walk in place.
    for (std::size_t i = lightList.size(); i-- > 0;) {
        Light& light = lightList[i];
        light.age += seconds;
        // The circle stays as drawn; only the node's opacity follows the age, so that the
        // layer's blur can reuse each light's blurred picture.
        light.graphic->setAlpha(alphaAt(light.age));
        if (light.age >= light.totalLife) {
            light.graphic->destroy();
            lightList.erase(lightList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void BokehLights::createLight() {
    const double radius = drawBetween(app.random, MIN_RADIUS, MAX_RADIUS);
    const auto color = COLORS[drawIndex(app.random, COLORS.size())];
    const double x = drawBetween(app.random, 0, SCREEN_SIZE.width);
    const double y = drawBetween(app.random, 0, SCREEN_SIZE.height);
    auto* graphic = container->emplaceChild<engine::Shape>();
    graphic->circle(x, y, radius).fill(color);
    graphic->setAlpha(0);
    lightList.push_back({x, y, radius, color, 0, TOTAL_LIFE, graphic});
}

void BokehLights::clearLights() {
    for (const Light& light : lightList) {
        light.graphic->destroy();
    }
    lightList.clear();
}

}  // namespace game
