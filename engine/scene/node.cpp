/*
 * Keeps the state every scene node shares and records its changes up the tree. Setters act only on
 * a real difference, then changed() raises the revision counters of the node and all its
 * ancestors, so an unchanged tree keeps its revisions. Interactive nodes are counted along the
 * same parent chain.
 */
#include "engine/scene/node.hpp"

#include <atomic>

#include "engine/scene/container.hpp"
#include "engine/scene/node_drawing.hpp"

namespace engine {

namespace {

// Only uniqueness matters, not order between threads, so relaxed increments are enough.
std::atomic<std::uint64_t> nodesMade{0};

// The drawing of a node that draws nothing of its own.
class NoDrawing final : public NodeDrawing {
public:
    void paint(Canvas&, double) const override {}
    std::optional<Rect> inkBounds() const override { return std::nullopt; }
};

}  // namespace

Node::Node()
    : lifetime_(std::make_shared<char>()),
      serial_(nodesMade.fetch_add(1, std::memory_order_relaxed)) {}

Node::~Node() = default;

void Node::changed() {
    for (Node* node = this; node != nullptr; node = node->parent_) {
        ++node->revision_;
        ++node->drawingRevision_;
    }
}

void Node::setPosition(double x, double y) {
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        changed();
    }
}

void Node::setScale(double scaleX, double scaleY) {
    if (scaleX != scaleX_ || scaleY != scaleY_) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
        changed();
    }
}

void Node::setVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        changed();
    }
}

void Node::setInteractive(bool interactive) {
    if (interactive != interactive_) {
        interactive_ = interactive;
        // The picture stays the same, so no revision moves; only the counts up the tree do.
        countInteractive(interactive ? 1 : -1);
    }
}

void Node::countInteractive(std::ptrdiff_t count) {
    for (Node* node = this; node != nullptr; node = node->parent_) {
        // Adding -1 to the unsigned count wraps around and takes one off, as intended.
        node->interactiveInside_ += count;
    }
}

void Node::setAlpha(double alpha) {
    if (alpha != alpha_) {
        alpha_ = alpha;
        // For the nodes above, the picture under them changed all the same.
        ++revision_;
        // The node's own drawingRevision_ stays as it was, so a picture of it kept at full opacity
        // remains usable.
        if (parent_ != nullptr) {
            parent_->changed();
        }
    }
}

void Node::setBlur(std::optional<BlurFilter> blur) {
    const bool same =
        blur.has_value() == blur_.has_value() &&
        (!blur || (blur->strength == blur_->strength && blur->quality == blur_->quality));
    if (!same) {
        blur_ = blur;
        changed();
    }
}

void Node::bringToFront() {
    if (parent_ != nullptr) {
        parent_->moveToEnd(*this);
    }
}

std::unique_ptr<Node> Node::removeFromParent() {
    // Ownership passes from the parent to the caller; dropping the result frees the node.
    return parent_ != nullptr ? parent_->removeChild(*this) : nullptr;
}

void Node::destroy() {
    // The returned owner goes out of scope here and frees the node.
    removeFromParent();
}

const NodeDrawing& Node::drawing() const {
    // One instance serves all such nodes, as it has no state.
    static const NoDrawing none;
    return none;
}

// Recursive: each child's bounds come back in the child's coordinates and are placed by its
// transform before being united. Hidden children are skipped with their subtrees, but the node's
// own visibility is not looked at. Empty when nothing has bounds.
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
