#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/cursor.hpp"
#include "engine/scene/point.hpp"
#include "engine/scene/pointer_event.hpp"

namespace engine {

class Node;
class Stage;

// Delivers the window's pointer to the stage. A press goes to the topmost interactive node
// under the pointer and then to the containers that hold it, innermost first; hovering tells
// nodes when the pointer comes over them and leaves, and picks the cursor the window shows.
// Handlers may change or destroy any part of the stage. The pointer hits what covers the
// centre of the surface pixel it lies on, as drawing fills a pixel by its centre, so a control
// ends at its last pixel; the events carry the position as given.
class PointerRouter {
public:
    using PressListener = std::function<void(const PointerEvent&, bool taken)>;

    explicit PointerRouter(Stage& stage) : stage_(stage) {}

    // Routes a press; returns whether a control took it.
    bool pointerDown(const PointerEvent& event);
    void pointerMove(double x, double y);
    // The pointer left the window: whatever it hovered is left too, and nothing is hovered
    // until it moves over the window again.
    void pointerLeave();
    // Hovers again at the last pointer position, for a stage that changed under a still
    // pointer; the loop calls it once per frame.
    void refresh();

    // Hears every press on the surface after the controls have had it, and whether one took
    // it (the window-drag rule lives there).
    void setSurfacePressListener(PressListener listener) { listener_ = std::move(listener); }

    Cursor cursor() const { return cursor_; }

private:
    struct Tracked {
        Node* node;
        std::weak_ptr<const void> lifetime;
        bool alive() const { return !lifetime.expired(); }
    };

    // The topmost interactive node at the centre of the pixel holding (x, y).
    Node* hitAt(double x, double y) const;
    // The hit node and its ancestors, innermost first.
    static std::vector<Tracked> chainOf(Node* hit);
    // Whether that chain is the hovered one, found without building it.
    bool stillHovered(Node* hit) const;
    // The cursor of the innermost node in the chain that sets one.
    static Cursor cursorOf(Node* hit);
    // Makes `next` the hovered chain, telling the nodes that the pointer left or came over.
    void hover(std::vector<Tracked> next);

    Stage& stage_;
    std::optional<Point> pointer_;
    std::vector<Tracked> hovered_;
    Cursor cursor_ = Cursor::Default;
    PressListener listener_;
};

}  // namespace engine
