#include "engine/scene/node.hpp"

#include "engine/scene/container.hpp"

namespace engine {

Node::Node() : lifetime_(std::make_shared<char>()) {}

Node::~Node() = default;

void Node::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
}

void Node::setScale(double scaleX, double scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void Node::bringToFront() {
    if (parent_ != nullptr) {
        parent_->moveToEnd(*this);
    }
}

std::unique_ptr<Node> Node::removeFromParent() {
    return parent_ != nullptr ? parent_->removeChild(*this) : nullptr;
}

void Node::destroy() {
    // The returned owner goes out of scope here and frees the node.
    removeFromParent();
}

std::optional<Rect> Node::contentBounds() const {
    std::optional<Rect> bounds = ownBounds();
    for (const auto& child : children()) {
        if (!child->visible()) {
            continue;
        }
        if (auto childBounds = child->contentBounds()) {
            const Rect placed = child->localTransform().apply(*childBounds);
            bounds = bounds ? bounds->united(placed) : placed;
        }
    }
    return bounds;
}

}  // namespace engine
