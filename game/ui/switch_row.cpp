/*
 * Keeps the on/off state and redraws the whole switch from it. A press flips the state, draws it
 * and then calls the change action, so the action runs with the new value already in place. The
 * pointer button is not checked, so any of them flips the switch.
 */
#include "game/ui/switch_row.hpp"

#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "game/ui/outlined_plate.hpp"
#include "game/ui/settings_row_label.hpp"

namespace game {

namespace {

constexpr double TRACK_X = 130;
constexpr double TRACK_WIDTH = 36;
constexpr double TRACK_HEIGHT = 16;
constexpr double KNOB_RADIUS = 5;
// Both knob centres lie 10 px in from a track end: 130 + 36 - 10 = 156 when on, 130 + 10 = 140
// when off.
constexpr double KNOB_ON_X = 156;
constexpr double KNOB_OFF_X = 140;
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t GREY = 0x666666;

}  // namespace

SwitchRow::SwitchRow(engine::Container& parent, const std::string& label, double y, bool initial,
                     Change change)
    : on(initial), onChange(std::move(change)) {
    auto* row = parent.emplaceChild<engine::Container>();
    row->setPosition(0, y);
    row->setInteractive(true);
    row->setCursor(engine::Cursor::Pointer);
    addSettingsRowLabel(*row, label);
    toggle = row->emplaceChild<engine::Shape>();
    draw();
    // The handler changes this object through `this`, so the object must stay alive as long as its
    // row can be pressed.
    row->setOnPointerDown([this](const engine::PointerEvent&) {
        on = !on;
        draw();
        onChange(on);
    });
}

void SwitchRow::draw() {
    drawOutlinedPlate(*toggle, {.x = TRACK_X,
                                .y = 0,
                                .width = TRACK_WIDTH,
                                .height = TRACK_HEIGHT,
                                .radius = TRACK_HEIGHT / 2,
                                .fill = on ? 0x330000u : 0x222222u,
                                .fillAlpha = 1,
                                .outline = on ? RED : GREY,
                                .outlineAlpha = 1});
    toggle->circle(on ? KNOB_ON_X : KNOB_OFF_X, TRACK_HEIGHT / 2, KNOB_RADIUS)
        .fill(on ? RED : GREY);
}

}  // namespace game
