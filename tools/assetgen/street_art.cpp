#include "tools/assetgen/street_art.hpp"

namespace assetgen {

Canvas StreetArt::tile() {
    return Canvas(WIDTH, HEIGHT, Canvas::Kind::Opaque);
}

}  // namespace assetgen
