#include "tools/assetgen/enemy_art.hpp"

#include <array>

namespace assetgen {

namespace {

// Last frame of "attack" and of "down" per kind; "idle" and "walking_right" are the same for all.
struct KindRanges {
    int attackTo;
    int downTo;
};
constexpr std::array<KindRanges, EnemyArt::KINDS> RANGES = {
    {{14, 22}, {16, 23}, {16, 23}, {15, 24}, {14, 22}}};

}  // namespace

StripLayout EnemyArt::layout() const {
    const KindRanges r = RANGES[static_cast<size_t>(kind_ - 1)];
    return {192,
            96,
            r.downTo,
            {{"idle", 1, 4},
             {"walking_right", 5, 8},
             {"attack", 9, r.attackTo},
             {"down", r.attackTo + 1, r.downTo}}};
}

Canvas EnemyArt::strip() const {
    const StripLayout l = layout();
    Canvas out(l.frameWidth * l.frames, l.frameHeight, Canvas::Kind::Transparent);
    for (int i = 0; i < l.frames; ++i) {
        out.fillRect(i * l.frameWidth + 80, 20, 32, 64, Color::hex(0x00FFFF));
    }
    return out;
}

}  // namespace assetgen
