#pragma once

#include <array>

namespace game {

// One row of the enemy table: how often the kind appears, how often the heroine loses to it,
// and what a win pays or a loss costs. Every min/max pair is inclusive at both ends.
struct EnemyKind {
    int spawnWeight;
    double loseChance;
    int rewardMin;
    int rewardMax;
    double jackpotChance;
    int jackpotMin;
    int jackpotMax;
    int penaltyMin;
    int penaltyMax;
};

// Kinds 1 to 5 at indices 0 to 4; kind N uses the enemy images numbered N.
inline constexpr std::array<EnemyKind, 5> ENEMY_TABLE{{
    {35, 0.05, 10, 30, 0.01, 500, 1000, 5, 15},
    {28, 0.1, 20, 50, 0.01, 500, 1000, 10, 25},
    {20, 0.15, 40, 80, 0.02, 500, 1000, 15, 35},
    {12, 0.2, 60, 120, 0.03, 500, 1000, 25, 50},
    {5, 0.3, 100, 200, 0.05, 1000, 2000, 40, 80},
}};

// The row of kind `enemyId` (1 to 5).
constexpr const EnemyKind& enemyKind(int enemyId) {
    return ENEMY_TABLE.at(static_cast<std::size_t>(enemyId - 1));
}

}  // namespace game
