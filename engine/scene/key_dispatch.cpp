/*
 * Hands each key press to the registered listeners, which may add or remove listeners while it is
 * being delivered.
 */
#include "engine/scene/key_dispatch.hpp"

#include <algorithm>

namespace engine {

int KeyDispatch::addKeyDownListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void KeyDispatch::removeKeyDownListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void KeyDispatch::keyDown(std::string_view key) {
    // Ids are gathered first because a listener may change the vector, which would invalidate
    // iterators. One added during this press first hears the next.
    std::vector<int> ids;
    for (const Entry& e : listeners_) {
        ids.push_back(e.id);
    }
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it != listeners_.end()) {
            // A copy: the listener may remove itself.
            const Listener listener = it->listener;
            listener(key);
        }
    }
}

}  // namespace engine
