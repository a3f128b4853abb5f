#pragma once

#include "game/enemy_kind.hpp"
#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// The strip of one enemy kind (1 to 5), facing right: idle, walking, attack and down frames.
class EnemyArt {
public:
    // One strip for each kind of the game's enemy table.
    static constexpr int KINDS = static_cast<int>(game::ENEMY_TABLE.size());

    explicit EnemyArt(int kind) : kind_(kind) {}

    StripLayout layout() const;
    Canvas strip() const;

private:
    int kind_;
};

}  // namespace assetgen
