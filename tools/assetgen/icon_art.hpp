#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The application icon at a given square size.
class IconArt {
public:
    static Canvas app(int size);
};

}  // namespace assetgen
