#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/node.hpp"

namespace engine {

// A node with ordered children: later children are drawn over earlier ones and take presses
// first. The container owns its children.
class Container : public Node {
public:
    // Appends `child` above the others and returns it for the caller to keep.
    template <class T>
    T* addChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        adopt(std::move(child));
        return raw;
    }

    // Builds a node in place and appends it.
    template <class T, class... Args>
    T* emplaceChild(Args&&... args) {
        return addChild(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Detaches `child`; null when it is not a child of this container.
    std::unique_ptr<Node> removeChild(Node& child);
    // Frees every child.
    void destroyChildren();

    std::span<const std::unique_ptr<Node>> children() const override { return children_; }

private:
    friend class Node;

    void adopt(std::unique_ptr<Node> child);
    void moveToEnd(Node& child);

    std::vector<std::unique_ptr<Node>> children_;
};

}  // namespace engine
