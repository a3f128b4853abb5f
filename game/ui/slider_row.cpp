/*
 * Keeps a value in [0, 1] and redraws the slider from it after each press. The press handler sits
 * on the whole row, label included, and turns the pointer's screen position into a share of the
 * track. The new value is stored and drawn before the change action hears of it.
 */
#include "game/ui/slider_row.hpp"

#include <algorithm>
#include <utility>

#include "engine/scene/container.hpp"
#include "engine/scene/shape.hpp"
#include "game/ui/outlined_plate.hpp"
#include "game/ui/settings_row_label.hpp"

namespace game {

namespace {

constexpr double TRACK_Y = 4;
constexpr double TRACK_HEIGHT = 8;
constexpr double KNOB_RADIUS = 6;

}  // namespace

SliderRow::SliderRow(engine::Container& parent, const std::string& label, double y, double initial,
                     Change change)
    : current(std::clamp(initial, 0.0, 1.0)), onChange(std::move(change)) {
    row = parent.emplaceChild<engine::Container>();
    row->setPosition(0, y);
    row->setInteractive(true);
    row->setCursor(engine::Cursor::Pointer);
    addSettingsRowLabel(*row, label);
    slider = row->emplaceChild<engine::Shape>();
    draw();
    // The handler holds `this`, so the row object must outlive its nodes in the parent.
    row->setOnPointerDown([this](const engine::PointerEvent& event) { press(event); });
}

void SliderRow::press(const engine::PointerEvent& event) {
    // The track's left end on the screen: the overlay is only moved, never scaled.
    double trackStart = TRACK_X;
    // Sums the offsets from the row up to the root. With the settings content at x 20, the track
    // starts at 20 + 130 = 150.
    for (const engine::Node* node = row; node != nullptr; node = node->parent()) {
        trackStart += node->x();
    }
    // With that start, a press at 165 gives 15 / 60 = 0.25, and one on the label at 40 is negative
    // and becomes 0.
    current = std::clamp((event.x - trackStart) / TRACK_WIDTH, 0.0, 1.0);
    draw();
    onChange(current);
}

void SliderRow::draw() {
    drawOutlinedPlate(*slider, {.x = TRACK_X,
                                .y = TRACK_Y,
                                .width = TRACK_WIDTH,
                                .height = TRACK_HEIGHT,
                                .radius = TRACK_HEIGHT / 2,
                                .fill = 0x222222,
                                .fillAlpha = 1,
                                .outline = 0x666666,
                                .outlineAlpha = 1});
    // The plate call clears the shape, so it comes first, then the filled part, then the knob on
    // top. At 0 there is no filled part to draw.
    if (current > 0) {
        slider->roundRect(TRACK_X, TRACK_Y, TRACK_WIDTH * current, TRACK_HEIGHT, TRACK_HEIGHT / 2)
            .fill(0x330000);
    }
    slider->circle(TRACK_X + TRACK_WIDTH * current, TRACK_Y + TRACK_HEIGHT / 2, KNOB_RADIUS)
        .fill(0xFF0000);
}

}  // namespace game
