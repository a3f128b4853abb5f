#pragma once

#include <functional>
#include <string>

namespace engine {
class Container;
class Shape;
struct PointerEvent;
}  // namespace engine

namespace game {

// A settings row with a slider right of its label, holding a value in [0, 1]. A press sets
// the value from the pointer's place along the track, held to the track's ends; dragging
// changes nothing.
class SliderRow {
public:
    using Change = std::function<void(double)>;

    static constexpr double TRACK_X = 130;
    static constexpr double TRACK_WIDTH = 60;

    // Adds the row to `parent` with its origin at (0, y).
    SliderRow(engine::Container& parent, const std::string& label, double y, double initial,
              Change onChange);
    SliderRow(const SliderRow&) = delete;
    SliderRow& operator=(const SliderRow&) = delete;

    double value() const { return current; }

private:
    void press(const engine::PointerEvent& event);
    void draw();

    engine::Container* row = nullptr;
    engine::Shape* slider = nullptr;
    double current;
    Change onChange;
};

}  // namespace game
