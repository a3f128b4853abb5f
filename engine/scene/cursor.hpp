#pragma once

namespace engine {

// The pointer shapes the window shows: the arrow, or the pointing hand over controls.
enum class Cursor { Default, Pointer };

}  // namespace engine
