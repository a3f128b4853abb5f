#pragma once

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// The heroine's room: the night city behind the window, the 37-frame room strip whose window is
// left transparent, and the small isometric room icon.
class RoomArt {
public:
    static StripLayout layout();
    static Canvas background();
    static Canvas strip();
    static Canvas icon();
};

}  // namespace assetgen
