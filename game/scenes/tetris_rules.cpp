/*
 * Keeps the board, the falling piece, the score and the speed of a falling-block game, without
 * drawing. `startGame` resets everything and spawns a piece; `fall` moves it with time, while the
 * move, rotate and drop methods act at once. Each change of position is first tested by
 * `checkCollision`. A piece that can go no lower is written into the grid by `lockPiece`, which
 * clears full rows and spawns the next one; a blocked spawn ends the game.
 */
#include "game/scenes/tetris_rules.hpp"

#include <algorithm>
#include <cmath>

#include "engine/random/random_source.hpp"
#include "game/frame_time.hpp"

namespace game {

namespace {

// Only the first `states` rotations are meaningful; the rest are filled with zeros and must not be
// used.
struct PieceShape {
    int states;
    std::array<TetrisRules::Blocks, 4> rotations;
};

// The rotation states of each kind in clockwise order, state 0 the spawn state. The smallest
// dx and dy of every state are 0, so a rotation keeps the bounding box's top-left in place.
constexpr std::array<PieceShape, TetrisRules::KINDS> PIECE_SHAPES = {{
    {2, {{{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}}}},
    {1, {{{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}}},
    {4,
     {{{{{1, 0}, {0, 1}, {1, 1}, {2, 1}}},
       {{{0, 0}, {0, 1}, {1, 1}, {0, 2}}},
       {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
       {{{1, 0}, {0, 1}, {1, 1}, {1, 2}}}}}},
    {2, {{{{{1, 0}, {2, 0}, {0, 1}, {1, 1}}}, {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}}}}},
    {2, {{{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}, {{{1, 0}, {0, 1}, {1, 1}, {0, 2}}}}}},
    {4,
     {{{{{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
       {{{0, 0}, {1, 0}, {0, 1}, {0, 2}}},
       {{{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
       {{{1, 0}, {1, 1}, {0, 2}, {1, 2}}}}}},
    {4,
     {{{{{2, 0}, {0, 1}, {1, 1}, {2, 1}}},
       {{{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
       {{{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
       {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}}}}},
}};

constexpr int SPAWN_X = TetrisRules::COLUMNS / 2 - 1;

TetrisRules::Board emptyBoard() {
    TetrisRules::Board cells;
    for (auto& row : cells) {
        row.fill(TetrisRules::EMPTY);
    }
    return cells;
}

}  // namespace

TetrisRules::TetrisRules(engine::RandomSource& randomSource)
    : random(randomSource), grid(emptyBoard()) {}

int TetrisRules::rotationCount(int kind) {
    return PIECE_SHAPES.at(static_cast<std::size_t>(kind)).states;
}

const TetrisRules::Blocks& TetrisRules::getBlocks(int kind, int rotation) {
    const PieceShape& shape = PIECE_SHAPES.at(static_cast<std::size_t>(kind));
    // The remainder of a negative number is negative in C++, hence the second step: with 4 states,
    // -1 becomes (-1 + 4) % 4 = 3.
    const int state = ((rotation % shape.states) + shape.states) % shape.states;
    return shape.rotations[static_cast<std::size_t>(state)];
}

void TetrisRules::startGame() {
    points = 0;
    clearedLines = 0;
    currentLevel = 1;
    sinceLastDrop = 0;
    interval = START_DROP_INTERVAL;
    // Has to precede the spawn, which tests the new piece against the grid.
    clearBoard();
    spawnPiece();
}

void TetrisRules::clearBoard() {
    grid = emptyBoard();
    piece.reset();
    toppedOut = false;
}

bool TetrisRules::checkCollision(int x, int y, int rotation) const {
    if (!piece) {
        return false;
    }
    for (const Offset& cell : getBlocks(piece->type, rotation)) {
        const int column = x + cell.dx;
        const int row = y + cell.dy;
        // Also guards the lookup below, which needs a valid column and a row above the floor.
        if (column < 0 || column >= COLUMNS || row >= ROWS) {
            return true;
        }
        // Above the board only the side walls count.
        if (row >= 0 &&
            grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != EMPTY) {
            return true;
        }
    }
    return false;
}

void TetrisRules::spawnPiece() {
    // With 7 kinds, 0.5 gives floor(3.5) = 3; the `min` keeps a result of 7 out of the table.
    const int kind = std::min(KINDS - 1, static_cast<int>(std::floor(random.next() * KINDS)));
    piece = Piece{.type = kind, .rotation = 0, .x = SPAWN_X, .y = 0};
    // No room at the spawn point means the game is over. Without a piece, the moves and `fall` do
    // nothing.
    if (checkCollision(piece->x, piece->y, piece->rotation)) {
        piece.reset();
        toppedOut = true;
    }
}

bool TetrisRules::movePiece(int dx, int dy) {
    if (!piece || checkCollision(piece->x + dx, piece->y + dy, piece->rotation)) {
        return false;
    }
    piece->x += dx;
    piece->y += dy;
    return true;
}

bool TetrisRules::rotatePiece() {
    if (!piece) {
        return false;
    }
    const int next = (piece->rotation + 1) % rotationCount(piece->type);
    // A rotation that does not fit is refused; the piece is not shifted to make room.
    if (checkCollision(piece->x, piece->y, next)) {
        return false;
    }
    piece->rotation = next;
    return true;
}

// Never locks: a piece already resting stays movable, and the restarted timer gives it another
// full interval before `fall` locks it.
void TetrisRules::softDrop() {
    movePiece(0, 1);
    sinceLastDrop = 0;
}

void TetrisRules::hardDrop() {
    if (!piece) {
        return;
    }
    while (movePiece(0, 1)) {
    }
    lockPiece();
}

void TetrisRules::lockPiece() {
    if (!piece) {
        return;
    }
    for (const Offset& cell : getBlocks(piece->type, piece->rotation)) {
        const int column = piece->x + cell.dx;
        const int row = piece->y + cell.dy;
        if (row >= 0 && row < ROWS && column >= 0 && column < COLUMNS) {
            grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = piece->type;
        }
    }
    // Rows are cleared before the spawn, so that the next piece meets the board as it is
    // afterwards.
    clearLines();
    spawnPiece();
}

int TetrisRules::clearLines() {
    int count = 0;
    for (int row = ROWS - 1; row >= 0;) {
        const auto& cells = grid[static_cast<std::size_t>(row)];
        if (std::ranges::find(cells, EMPTY) != cells.end()) {
            --row;
            continue;
        }
        // The rows above move down one; the same index is examined again.
        std::move_backward(grid.begin(), grid.begin() + row, grid.begin() + row + 1);
        grid.front().fill(EMPTY);
        ++count;
    }
    if (count > 0) {
        clearedLines += count;
        // One piece fills four rows at most; a board set up with more scores as four.
        points += LINE_SCORES[std::min(static_cast<std::size_t>(count), LINE_SCORES.size() - 1)];
        // Whole-number division: were a level 10 lines, 25 cleared lines would give 25 / 10 + 1 =
        // 3. The interval shrinks with each level down to its minimum.
        currentLevel = clearedLines / LINES_PER_LEVEL + 1;
        interval = std::max(MIN_DROP_INTERVAL,
                            START_DROP_INTERVAL - (currentLevel - 1) * DROP_INTERVAL_STEP);
    }
    return count;
}

void TetrisRules::fall(double ms) {
    if (!piece) {
        return;
    }
    sinceLastDrop += ms;
    if (!hasReached(sinceLastDrop, interval)) {
        return;
    }
    // The excess is dropped, not carried.
    sinceLastDrop = 0;
    // A piece that has just landed locks only at the next due step, which leaves time to slide or
    // turn it.
    if (!movePiece(0, 1)) {
        lockPiece();
    }
}

}  // namespace game
