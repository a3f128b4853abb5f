#include "tools/assetgen/shop_art.hpp"

namespace assetgen {

Canvas ShopArt::background() {
    return Canvas(240, 193, Canvas::Kind::Opaque);
}

}  // namespace assetgen
