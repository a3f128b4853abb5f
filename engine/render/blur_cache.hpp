#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace engine {

class Node;

// The pictures of blurred groups, kept between frames by the group they were made for, so that
// a group whose drawing and place stay the same costs one blit. Each frame uses the pictures
// of the groups it draws and keeps those of the groups it shows without drawing them; at the
// frame's end the others are freed.
template <class Picture>
class BlurCache {
public:
    // The kept picture of the node's group, made empty when there is none, used this frame.
    Picture& use(const Node& node) {
        Slot& slot = slots_[&node];
        if (!slot.picture) {
            slot.picture = std::make_unique<Picture>();
        }
        slot.used = true;
        return *slot.picture;
    }
    // The kept picture of the node's group; null when there is none.
    const Picture* find(const Node& node) const {
        const auto found = slots_.find(&node);
        return found != slots_.end() ? found->second.picture.get() : nullptr;
    }
    // Keeps the picture of the node's group, if there is one, through this frame.
    void keep(const Node& node) {
        if (const auto found = slots_.find(&node); found != slots_.end()) {
            found->second.used = true;
        }
    }
    // Frees the pictures that were neither used nor kept since the last call.
    void endFrame() {
        std::erase_if(slots_, [](const auto& entry) { return !entry.second.used; });
        for (auto& entry : slots_) {
            entry.second.used = false;
        }
    }
    std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        std::unique_ptr<Picture> picture;
        bool used = false;
    };
    std::unordered_map<const Node*, Slot> slots_;
};

}  // namespace engine
