#pragma once

#include <functional>
#include <string>

namespace engine {
class Container;
class Shape;
}  // namespace engine

namespace game {

// A settings row with an on/off switch right of its label. A press anywhere on the label,
// the track or the knob flips it and reports the new value.
class SwitchRow {
public:
    using Change = std::function<void(bool)>;

    // Adds the row to `parent` with its origin at (0, y).
    SwitchRow(engine::Container& parent, const std::string& label, double y, bool initial,
              Change onChange);
    SwitchRow(const SwitchRow&) = delete;
    SwitchRow& operator=(const SwitchRow&) = delete;

    bool value() const { return on; }

private:
    void draw();

    engine::Shape* toggle = nullptr;
    bool on;
    Change onChange;
};

}  // namespace game
