#include "tools/assetgen/item_art.hpp"

namespace assetgen {

namespace {

Canvas block(int w, int h) {
    Canvas c(w, h, Canvas::Kind::Transparent);
    c.fillRect(1, 1, w - 2, h - 2, Color::hex(0xFFB020));
    return c;
}

}  // namespace

Canvas ItemArt::powerCell() {
    return block(30, 16);
}
Canvas ItemArt::radio() {
    return block(50, 48);
}
Canvas ItemArt::pc() {
    return block(65, 64);
}
Canvas ItemArt::doll() {
    return block(50, 59);
}
Canvas ItemArt::figure() {
    return block(30, 54);
}
Canvas ItemArt::skateboard() {
    return block(70, 22);
}

}  // namespace assetgen
