#pragma once

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/strip_layout.hpp"

namespace assetgen {

// The strip of one enemy kind (1 to 5), facing right: idle, walking, attack and down frames.
class EnemyArt {
public:
    static constexpr int KINDS = 5;

    explicit EnemyArt(int kind) : kind_(kind) {}

    StripLayout layout() const;
    Canvas strip() const;

private:
    int kind_;
};

}  // namespace assetgen
