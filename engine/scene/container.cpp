/*
 * Keeps the owned child list, each child's parent link and the count of interactive nodes in step.
 * Adding or removing a child shifts the count by that child's own total, then reports the change.
 */
#include "engine/scene/container.hpp"

#include <algorithm>

namespace engine {

namespace {

auto findChild(std::vector<std::unique_ptr<Node>>& children, const Node& child) {
    return std::find_if(children.begin(), children.end(),
                        [&](const std::unique_ptr<Node>& c) { return c.get() == &child; });
}

}  // namespace

void Container::adopt(std::unique_ptr<Node> child) {
    if (!child) {
        return;
    }
    child->parent_ = this;
    // Read before the move below, which leaves `child` null.
    countInteractive(std::ptrdiff_t(child->interactiveInside_));
    children_.push_back(std::move(child));
    changed();
}

std::unique_ptr<Node> Container::removeChild(Node& child) {
    auto it = findChild(children_, child);
    if (it == children_.end()) {
        return nullptr;
    }
    // Taken out first, since erasing the slot while it still owned the node would destroy it.
    std::unique_ptr<Node> detached = std::move(*it);
    children_.erase(it);
    detached->parent_ = nullptr;
    countInteractive(-std::ptrdiff_t(detached->interactiveInside_));
    changed();
    return detached;
}

void Container::moveToEnd(Node& child) {
    auto it = findChild(children_, child);
    if (it != children_.end() && it + 1 != children_.end()) {
        // Moves the child last and keeps the others in order: B in A B C D gives A C D B. A child
        // already last reports no change.
        std::rotate(it, it + 1, children_.end());
        changed();
    }
}

void Container::destroyChildren() {
    if (!children_.empty()) {
        std::ptrdiff_t interactive = 0;
        for (const auto& child : children_) {
            interactive += std::ptrdiff_t(child->interactiveInside_);
        }
        // The total is summed while the children still exist, then taken off in one step.
        countInteractive(-interactive);
        children_.clear();
        changed();
    }
}

}  // namespace engine
