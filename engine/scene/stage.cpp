#include "engine/scene/stage.hpp"

namespace engine {

namespace {

// `owner` is the nearest interactive node at or above `node`'s parent.
Node* hitNode(Node& node, Point parentPoint, Node* owner) {
    if (owner == nullptr && node.interactiveInside() == 0) {
        return nullptr;  // nothing below takes presses: rain, backdrops, text
    }
    const Transform transform = node.localTransform();
    if (!node.visible() || !transform.invertible()) {
        return nullptr;
    }
    const Point local = transform.applyInverse(parentPoint);
    if (node.interactive()) {
        owner = &node;
    }
    const auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = hitNode(**it, local, owner)) {
            return hit;
        }
    }
    return owner != nullptr && node.hitsOwn(local) ? owner : nullptr;
}

}  // namespace

Node* Stage::hitTest(double x, double y) {
    Node* hit = hitNode(*this, {x, y}, nullptr);
    return hit == this ? nullptr : hit;
}

}  // namespace engine
