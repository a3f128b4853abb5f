#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The 100 × 100 portraits shown at 36 × 36 in the speech box.
class FaceArt {
public:
    static Canvas heroine();
    static Canvas enemy(int kind);
    static Canvas shopkeeper();
};

}  // namespace assetgen
