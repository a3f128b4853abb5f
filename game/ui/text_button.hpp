#pragma once

#include <functional>
#include <string>

namespace engine {
class Container;
class Shape;
}  // namespace engine

namespace game {

// A red pixel-font label on a dark plate, centred on its position. It acts on the press of
// any pointer button, and grows by a tenth with a lighter plate while the pointer is over it.
class TextButton {
public:
    struct Config {
        std::string label;
        double x = 0;
        double y = 0;
        std::function<void()> onClick;
    };

    static constexpr double HOVER_SCALE = 1.1;
    static constexpr double HOVER_PLATE_ALPHA = 0.8;

    explicit TextButton(Config config);
    TextButton(const TextButton&) = delete;
    TextButton& operator=(const TextButton&) = delete;

    // Builds the button and adds it to `parent`.
    void init(engine::Container& parent);

    const engine::Container& node() const { return *container; }
    const engine::Shape& plate() const { return *bg; }

private:
    void setHovered(bool hovered);

    Config config;
    engine::Container* container = nullptr;
    engine::Shape* bg = nullptr;
};

}  // namespace game
