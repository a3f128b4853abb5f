#include "tools/assetgen/icon_art.hpp"

namespace assetgen {

Canvas IconArt::app(int size) {
    Canvas c(size, size, Canvas::Kind::Transparent);
    c.fillRect(0, 0, size, size, Color::hex(0xFF0000));
    return c;
}

}  // namespace assetgen
