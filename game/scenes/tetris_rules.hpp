#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace engine {
class RandomSource;
}

namespace game {

// The falling-blocks game without pictures: the board, the falling piece, moves, rotations
// without kicks, gravity, locking, cleared rows, score and level. The mini-game scene maps keys
// to it and draws what it holds.
class TetrisRules {
public:
    static constexpr int COLUMNS = 10;
    static constexpr int ROWS = 20;
    static constexpr int EMPTY = -1;
    static constexpr int KINDS = 7;
    static constexpr std::array<int, 5> LINE_SCORES = {0, 100, 300, 500, 800};
    static constexpr double START_DROP_INTERVAL = 1000;
    static constexpr double MIN_DROP_INTERVAL = 100;
    static constexpr double DROP_INTERVAL_STEP = 50;
    static constexpr int LINES_PER_LEVEL = 10;
    static constexpr std::array<std::uint32_t, KINDS> PIECE_COLORS = {
        0x00FFFF, 0xFFFF00, 0x800080, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFA500};

    // A cell of a piece, right and down from the top-left of its bounding box.
    struct Offset {
        int dx;
        int dy;
        bool operator==(const Offset&) const = default;
    };
    using Blocks = std::array<Offset, 4>;
    struct Piece {
        int type;
        int rotation;
        int x;
        int y;
        bool operator==(const Piece&) const = default;
    };
    // Rows from the top; a cell holds EMPTY or the kind of the piece locked into it.
    using Board = std::array<std::array<int, COLUMNS>, ROWS>;

    explicit TetrisRules(engine::RandomSource& random);

    static int rotationCount(int kind);
    // The cells of a kind in rotation state (rotation mod its number of states).
    static const Blocks& getBlocks(int kind, int rotation);

    // A new game: empty board, score 0, level 1, full interval, and the first piece.
    void startGame();
    // An empty board without a piece; score, lines and level stay for the side panel.
    void clearBoard();
    // Replaces the board, keeping the falling piece.
    void setBoard(const Board& cells) { grid = cells; }

    // Whether the falling piece would collide at (x, y) in `rotation`; never without a piece.
    bool checkCollision(int x, int y, int rotation) const;
    // A random kind in its spawn state at the top; the game is over when it cannot stand there.
    void spawnPiece();
    bool movePiece(int dx, int dy);
    // The next state at the same place, or nothing when it would collide.
    bool rotatePiece();
    // One row down if free, never locking; the gravity count starts again either way.
    void softDrop();
    void hardDrop();
    void lockPiece();
    // Removes full rows and scores them; returns how many went.
    int clearLines();
    // Counts `ms` towards the next gravity step, which moves the piece down or locks it.
    void fall(double ms);

    const Board& board() const { return grid; }
    const std::optional<Piece>& currentPiece() const { return piece; }
    // The piece could not be placed where it spawns; it has gone.
    bool isGameOver() const { return toppedOut; }
    std::int64_t score() const { return points; }
    int lines() const { return clearedLines; }
    int level() const { return currentLevel; }
    double dropTimer() const { return sinceLastDrop; }
    double dropInterval() const { return interval; }

private:
    engine::RandomSource& random;
    Board grid;
    std::optional<Piece> piece;
    bool toppedOut = false;
    std::int64_t points = 0;
    int clearedLines = 0;
    int currentLevel = 1;
    double sinceLastDrop = 0;
    double interval = START_DROP_INTERVAL;
};

}  // namespace game
