#pragma once

#include <string>
#include <vector>

#include "game/scenes/tetris_rules.hpp"

namespace game::testing {

// The draw that makes the next spawned piece `kind`.
inline double drawFor(int kind) {
    return (kind + 0.5) / TetrisRules::KINDS;
}

// A board whose bottom rows are `rows`, the last string being row 19: '.' is empty, a digit
// the kind locked there.
inline TetrisRules::Board boardOf(const std::vector<std::string>& rows) {
    TetrisRules::Board board;
    for (auto& row : board) {
        row.fill(TetrisRules::EMPTY);
    }
    const std::size_t top = TetrisRules::ROWS - rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t column = 0; column < TetrisRules::COLUMNS; ++column) {
            const char c = rows[i].at(column);
            board[top + i][column] = c == '.' ? TetrisRules::EMPTY : c - '0';
        }
    }
    return board;
}

}  // namespace game::testing
