#pragma once

#include <functional>

namespace engine {
class Container;
}

namespace game {

// The "< EXIT" button that the room, the shop and the mini-game share: a dim rounded plate
// 50 × 18 with a green label that runs a little past its right edge. A press on the plate or
// the label calls `onPress`.
engine::Container& addExitButton(engine::Container& parent, double x, double y,
                                 std::function<void()> onPress);

}  // namespace game
