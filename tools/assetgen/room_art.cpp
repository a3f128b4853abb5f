#include "tools/assetgen/room_art.hpp"

namespace assetgen {

StripLayout RoomArt::layout() {
    return {240, 192, 37, {{"idle", 1, 37}}};
}

Canvas RoomArt::background() {
    return Canvas(240, 193, Canvas::Kind::Opaque);
}

Canvas RoomArt::strip() {
    Canvas out(240 * 37, 192, Canvas::Kind::Transparent);
    for (int i = 0; i < 37; ++i) {
        out.fillRect(i * 240, 0, 240, 33, Color::hex(0x303040));
        out.fillRect(i * 240, 113, 240, 79, Color::hex(0x303040));
        out.fillRect(i * 240, 33, 50, 80, Color::hex(0x303040));
        out.fillRect(i * 240 + 190, 33, 50, 80, Color::hex(0x303040));
    }
    return out;
}

Canvas RoomArt::icon() {
    return Canvas(100, 103, Canvas::Kind::Transparent);
}

}  // namespace assetgen
