#include "tools/assetgen/face_art.hpp"

namespace assetgen {

Canvas FaceArt::heroine() {
    return Canvas(100, 100, Canvas::Kind::Opaque);
}
Canvas FaceArt::enemy(int) {
    return Canvas(100, 100, Canvas::Kind::Opaque);
}
Canvas FaceArt::shopkeeper() {
    return Canvas(100, 100, Canvas::Kind::Opaque);
}

}  // namespace assetgen
