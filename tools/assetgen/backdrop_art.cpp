#include "tools/assetgen/backdrop_art.hpp"

namespace assetgen {

Canvas BackdropArt::cover() {
    return Canvas(WIDTH, HEIGHT, Canvas::Kind::Opaque);
}
Canvas BackdropArt::rooftop() {
    return Canvas(WIDTH, HEIGHT, Canvas::Kind::Opaque);
}
Canvas BackdropArt::alley() {
    return Canvas(WIDTH, HEIGHT, Canvas::Kind::Opaque);
}
Canvas BackdropArt::arcade() {
    return Canvas(WIDTH, HEIGHT, Canvas::Kind::Opaque);
}

}  // namespace assetgen
