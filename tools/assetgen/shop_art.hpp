#pragma once

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// The shop: a counter with the shopkeeper behind it, shelves and neon.
class ShopArt {
public:
    static Canvas background();
};

}  // namespace assetgen
