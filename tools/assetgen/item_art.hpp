#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The six shop items, each on a transparent ground at its catalogue size.
class ItemArt {
public:
    static Canvas powerCell();
    static Canvas radio();
    static Canvas pc();
    static Canvas doll();
    static Canvas figure();
    static Canvas skateboard();
};

}  // namespace assetgen
