#include "engine/scene/pointer_router.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/container.hpp"
#include "engine/scene/stage.hpp"

namespace engine {

std::vector<PointerRouter::Tracked> PointerRouter::chainOf(Node* hit) {
    std::vector<Tracked> chain;
    for (Node* n = hit; n != nullptr; n = n->parent()) {
        chain.push_back({n, n->lifetime()});
    }
    return chain;
}

Node* PointerRouter::hitAt(double x, double y) const {
    return stage_.hitTest(std::floor(x) + 0.5, std::floor(y) + 0.5);
}

bool PointerRouter::pointerDown(const PointerEvent& event) {
    Node* hit = hitAt(event.x, event.y);
    // The chain is fixed before any handler runs; a node a handler destroys is skipped, and
    // each handler runs from a copy, so that it may destroy its own node.
    for (const Tracked& t : chainOf(hit)) {
        if (t.alive() && t.node->onPointerDown()) {
            const Node::PressHandler handler = t.node->onPointerDown();
            handler(event);
        }
    }
    if (listener_) {
        const PressListener listener = listener_;
        listener(event, hit != nullptr);
    }
    // What lies under the pointer may have changed.
    pointerMove(event.x, event.y);
    return hit != nullptr;
}

void PointerRouter::refresh() {
    if (pointer_) {
        pointerMove(pointer_->x, pointer_->y);
    }
}

bool PointerRouter::stillHovered(Node* hit) const {
    std::size_t i = 0;
    for (Node* n = hit; n != nullptr; n = n->parent(), ++i) {
        // A live node at the same address is the same node.
        if (i == hovered_.size() || hovered_[i].node != n || !hovered_[i].alive()) {
            return false;
        }
    }
    return i == hovered_.size();
}

Cursor PointerRouter::cursorOf(Node* hit) {
    for (Node* n = hit; n != nullptr; n = n->parent()) {
        if (n->cursor()) {
            return *n->cursor();
        }
    }
    return Cursor::Default;
}

void PointerRouter::pointerMove(double x, double y) {
    pointer_ = Point{x, y};
    Node* hit = hitAt(x, y);
    cursor_ = cursorOf(hit);
    // The usual case, on every frame: the pointer is over what it was over.
    if (!stillHovered(hit)) {
        hover(chainOf(hit));
    }
}

void PointerRouter::pointerLeave() {
    pointer_.reset();
    cursor_ = Cursor::Default;
    hover({});
}

void PointerRouter::hover(std::vector<Tracked> next) {
    // Compared by lifetime, so that a new node at a freed one's address is a different node.
    auto contains = [](const std::vector<Tracked>& chain, const Tracked& t) {
        return std::any_of(chain.begin(), chain.end(), [&](const Tracked& other) {
            return !other.lifetime.owner_before(t.lifetime) &&
                   !t.lifetime.owner_before(other.lifetime);
        });
    };
    const std::vector<Tracked> previous = std::exchange(hovered_, next);
    for (const Tracked& t : previous) {
        if (t.alive() && !contains(next, t) && t.node->onPointerOut()) {
            const Node::HoverHandler handler = t.node->onPointerOut();
            handler();
        }
    }
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        if (it->alive() && !contains(previous, *it) && it->node->onPointerOver()) {
            const Node::HoverHandler handler = it->node->onPointerOver();
            handler();
        }
    }
}

}  // namespace engine
