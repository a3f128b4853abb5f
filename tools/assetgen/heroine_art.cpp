#include "tools/assetgen/heroine_art.hpp"

namespace assetgen {

StripLayout HeroineArt::layout() {
    return {192,
            96,
            41,
            {{"walking_ahead", 1, 4},
             {"idle", 5, 8},
             {"attack_idle", 9, 12},
             {"attack", 13, 28},
             {"down", 29, 41}}};
}

Canvas HeroineArt::strip() {
    const StripLayout l = layout();
    Canvas out(l.frameWidth * l.frames, l.frameHeight, Canvas::Kind::Transparent);
    for (int i = 0; i < l.frames; ++i) {
        out.fillRect(i * l.frameWidth + 80, 20, 32, 64, Color::hex(0xFF0000));
    }
    return out;
}

}  // namespace assetgen
