#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Key presses of the window, by key name ("ArrowLeft", " ", "a", ...), to whoever listens.
class KeyDispatch {
public:
    using Listener = std::function<void(std::string_view key)>;

    // Returns an id for `removeKeyDownListener`.
    int addKeyDownListener(Listener listener);
    void removeKeyDownListener(int id);

    // Calls the listeners in the order they were added. A listener removed by another during
    // the same key press is not called.
    void keyDown(std::string_view key);

private:
    struct Entry {
        int id;
        Listener listener;
    };

    int nextId_ = 1;
    std::vector<Entry> listeners_;
};

}  // namespace engine
