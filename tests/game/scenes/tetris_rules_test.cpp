/*
 * Plays the falling-block rules without any drawing: pieces come from scripted random draws,
 * boards from rows of text, and time from the milliseconds passed to fall. A test usually starts a
 * game with a chosen piece, moves it, then compares piece, board and counters. Locking a piece, by
 * hardDrop or by gravity, also clears full rows and spawns the next piece in the same call, so the
 * draw for that next piece has to be queued beforehand. The board has 10 columns and 20 rows, with
 * y growing downwards.
 */
#include "game/scenes/tetris_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/scenes/tetris_test_boards.hpp"
#include "tests/game/scripted_random.hpp"

namespace game {
namespace {

using testing::boardOf;
using testing::drawFor;

using Board = TetrisRules::Board;
using Piece = TetrisRules::Piece;

// A kind is also the digit its locked cells show in the board texts, where a dot is an empty cell.
constexpr int I = 0;
constexpr int O = 1;
constexpr int T = 2;

class TetrisRulesTest : public ::testing::Test {
protected:
    // A new game whose first piece is `kind`, over `bottomRows`.
    void startWith(int kind, const std::vector<std::string>& bottomRows = {}) {
        random.queue({drawFor(kind)});
        rules.startGame();
        rules.setBoard(boardOf(bottomRows));
    }
    // Needs a piece in play: before the first spawn and after game over the optional is empty and
    // must not be dereferenced.
    const Piece& piece() { return *rules.currentPiece(); }

    // Once the queue is empty, draws fall back to the square, so tests that queue nothing more go
    // on getting squares.
    testing::ScriptedRandom random{drawFor(O)};
    TetrisRules rules{random};
};

// With the smallest dx and dy at 0, a piece's x and y are the left column and top row of its
// blocks in every state, which the coordinates in the other tests rely on.
TEST_F(TetrisRulesTest, EveryStateHasItsBoundingBoxAtTheOrigin) {
    const int expectedStates[TetrisRules::KINDS] = {2, 1, 4, 2, 2, 4, 4};
    for (int kind = 0; kind < TetrisRules::KINDS; ++kind) {
        ASSERT_EQ(TetrisRules::rotationCount(kind), expectedStates[kind]) << "kind " << kind;
        for (int state = 0; state < expectedStates[kind]; ++state) {
            const auto& blocks = TetrisRules::getBlocks(kind, state);
            const auto minDx = std::ranges::min(blocks, {}, &TetrisRules::Offset::dx).dx;
            const auto minDy = std::ranges::min(blocks, {}, &TetrisRules::Offset::dy).dy;
            EXPECT_EQ(minDx, 0) << "kind " << kind << " state " << state;
            EXPECT_EQ(minDy, 0) << "kind " << kind << " state " << state;
        }
        // States wrap around.
        EXPECT_EQ(TetrisRules::getBlocks(kind, expectedStates[kind] + 1),
                  TetrisRules::getBlocks(kind, 1 % expectedStates[kind]));
    }
}

TEST_F(TetrisRulesTest, SpawnsTheDrawnKindAtColumnFourInItsFirstState) {
    // Seven kinds share the range from 0 to 1 equally: 0.3 × 7 = 2.1 gives kind 2, and 0.999 × 7 =
    // 6.993 gives kind 6, the last one.
    const struct {
        double draw;
        int kind;
    } cases[] = {{0.0, I}, {0.2, 1}, {0.3, T}, {0.5, 3}, {0.6, 4}, {0.75, 5}, {0.999, 6}};
    for (const auto& [draw, kind] : cases) {
        random.queue({draw});
        rules.startGame();
        EXPECT_EQ(piece(), (Piece{.type = kind, .rotation = 0, .x = 4, .y = 0})) << draw;
        EXPECT_FALSE(rules.isGameOver());
    }
}

TEST_F(TetrisRulesTest, CollisionsWithTheWallsTheFloorAndLockedCells) {
    // x, y and rotation describe a placement to try. Upright at y 16 the straight piece fills rows
    // 16 to 19, the last four. Rows above the board hold no locked cells, so at y -4 a full column
    // does not matter and at y -3 its lowest block hits row 0; the side walls, however, count up
    // there too. The T at (0, 18) has no block in its top left corner, so a cell locked there does
    // not touch it.
    const struct {
        const char* what;
        int kind;
        int x;
        int y;
        int rotation;
        std::vector<std::string> bottomRows;
        bool collides;
    } cases[] = {
        {"flat straight against the left wall", I, 0, 0, 0, {}, false},
        {"flat straight past the left wall", I, -1, 0, 0, {}, true},
        {"flat straight against the right wall", I, 6, 0, 0, {}, false},
        {"flat straight past the right wall", I, 7, 0, 0, {}, true},
        {"upright straight on the floor", I, 0, 16, 1, {}, false},
        {"upright straight through the floor", I, 0, 17, 1, {}, true},
        {"mostly above the board, free", I, 0, -3, 1, {}, false},
        {"above the board, past the left wall", I, -1, -3, 1, {}, true},
        {"above the board, past the right wall", I, 10, -3, 1, {}, true},
        {"wholly above a full column", I, 0, -4, 1, std::vector<std::string>(20, "0........."),
         false},
        {"reaching into a full column", I, 0, -3, 1, std::vector<std::string>(20, "0........."),
         true},
        {"square on a locked cell", O, 4, 17, 0, {".....1....", ".........."}, true},
        {"square just above a locked cell", O, 4, 16, 0, {".....1....", ".........."}, false},
        {"T's empty corner over a locked cell", T, 0, 18, 0, {"0.........", ".........."}, false},
    };
    for (const auto& c : cases) {
        startWith(c.kind, c.bottomRows);
        EXPECT_EQ(rules.checkCollision(c.x, c.y, c.rotation), c.collides) << c.what;
    }
}

TEST_F(TetrisRulesTest, NoPieceNeverCollides) {
    // Every cell is locked, so any placement that was really tested would collide; the false comes
    // from there being no piece.
    rules.setBoard(boardOf(std::vector<std::string>(20, "1111111111")));
    EXPECT_FALSE(rules.currentPiece());
    EXPECT_FALSE(rules.checkCollision(0, 0, 0));
    EXPECT_FALSE(rules.movePiece(0, 1));
    EXPECT_FALSE(rules.rotatePiece());
}

TEST_F(TetrisRulesTest, RefusedMovesLeaveThePieceWhereItWas) {
    startWith(O, {"....11...."});
    // The steps build on each other, starting from x 4. The square is two wide, so x 8 is its last
    // free column. On the floor it goes from 8 to 6, covering columns 6 and 7, and one more step
    // would put it on the cell locked at column 5.
    const struct {
        int dx;
        int dy;
        bool moved;
        Piece after;
    } steps[] = {
        {-1, 0, true, {O, 0, 3, 0}},  {-3, 0, true, {O, 0, 0, 0}},  {-1, 0, false, {O, 0, 0, 0}},
        {8, 0, true, {O, 0, 8, 0}},   {1, 0, false, {O, 0, 8, 0}},  {0, 18, true, {O, 0, 8, 18}},
        {0, 1, false, {O, 0, 8, 18}}, {-2, 0, true, {O, 0, 6, 18}}, {-1, 0, false, {O, 0, 6, 18}},
    };
    for (const auto& [dx, dy, moved, after] : steps) {
        EXPECT_EQ(rules.movePiece(dx, dy), moved) << dx << ", " << dy;
        EXPECT_EQ(piece(), after) << dx << ", " << dy;
    }
}

TEST_F(TetrisRulesTest, RotationIsRefusedWhenBlockedAndNeverNudged) {
    // A turn keeps x and y and is refused if the new state does not fit there. The straight piece
    // at (4, 16) would stand in column 4, rows 16 to 19, and the cell locked at row 17 stops it;
    // with that cell in column 8 it turns. The T pointing down at y 18 fills rows 18 and 19, but
    // its next state is three rows high and would reach row 20, below the floor.
    const struct {
        const char* what;
        int kind;
        int dx;
        int dy;
        int turnsBefore;
        std::vector<std::string> bottomRows;
        bool turns;
    } cases[] = {
        // Upright at column 9; flat it would need columns 9 to 12.
        {"upright straight at the right wall", I, 5, 0, 1, {}, false},
        {"upright straight one column further in", I, 2, 0, 1, {}, true},
        {"flat straight over a locked cell",
         I,
         0,
         16,
         0,
         {"....0.....", "..........", ".........."},
         false},
        {"flat straight beside the locked cell",
         I,
         0,
         16,
         0,
         {"........0.", "..........", ".........."},
         true},
        {"upright straight on the floor turning flat", I, 0, 16, 1, {}, true},
        {"T pointing down at the floor", T, 0, 18, 2, {}, false},
        {"T at the left wall", T, -4, 5, 0, {}, true},
    };
    for (const auto& c : cases) {
        startWith(c.kind, c.bottomRows);
        for (int i = 0; i < c.turnsBefore; ++i) {
            // Turning comes before moving, while the piece is still in the open at its spawn
            // place, so these turns cannot be the ones refused.
            ASSERT_TRUE(rules.rotatePiece()) << c.what;
        }
        ASSERT_TRUE(rules.movePiece(c.dx, c.dy)) << c.what;
        const Piece before = piece();
        EXPECT_EQ(rules.rotatePiece(), c.turns) << c.what;
        // An allowed turn from the last state returns to 0: the upright straight piece goes from 1
        // to (1 + 1) % 2 = 0.
        const int expectedRotation =
            c.turns ? (before.rotation + 1) % TetrisRules::rotationCount(c.kind) : before.rotation;
        EXPECT_EQ(piece(), (Piece{c.kind, expectedRotation, before.x, before.y})) << c.what;
    }
}

TEST_F(TetrisRulesTest, ClearLinesRemovesEveryFullRowAndScoresThemTogether) {
    // Rows cleared in one call are scored as a group, 100, 300, 500 or 800 for one to four, so two
    // rows bring 300 and not 2 × 100, even when they are not adjacent. Each remaining row sinks by
    // the number of cleared rows below it and empty rows enter at the top.
    const struct {
        const char* what;
        std::vector<std::string> before;
        int cleared;
        std::int64_t score;
        std::vector<std::string> after;
    } cases[] = {
        {"none full", {"111111111."}, 0, 0, {"111111111."}},
        {"one", {"2.........", "1111111111"}, 1, 100, {"..........", "2........."}},
        {"two apart",
         {"3.........", "1111111111", "2.........", "1111111111"},
         2,
         300,
         {"..........", "..........", "3.........", "2........."}},
        {"two adjacent",
         {"3.........", "1111111111", "1111111111"},
         2,
         300,
         {"..........", "..........", "3........."}},
        {"three with one apart at the top",
         {"1111111111", ".5........", "1111111111", "1111111111"},
         3,
         500,
         {"..........", "..........", "..........", ".5........"}},
        {"four",
         {"4.........", "1111111111", "2222222222", "3333333333", "4444444444"},
         4,
         800,
         {"..........", "..........", "..........", "..........", "4........."}},
    };
    for (const auto& c : cases) {
        // A new object for each case, because score and lines add up over calls.
        TetrisRules fresh{random};
        fresh.setBoard(boardOf(c.before));
        EXPECT_EQ(fresh.clearLines(), c.cleared) << c.what;
        EXPECT_EQ(fresh.lines(), c.cleared) << c.what;
        EXPECT_EQ(fresh.score(), c.score) << c.what;
        EXPECT_EQ(fresh.board(), boardOf(c.after)) << c.what;
    }
}

TEST_F(TetrisRulesTest, OneLockOfTheStraightPieceScoresWhatItClears) {
    const struct {
        const char* what;
        std::vector<std::string> bottomRows;
        std::int64_t score;
        std::vector<std::string> after;
    } cases[] = {
        {"four rows",
         {"666666666.", "555555555.", "444444444.", "333333333."},
         800,
         {"..........", "..........", "..........", ".........."}},
        {"two rows apart",
         {"66666666..", "555555555.", "44444444..", "333333333."},
         300,
         {"..........", "..........", "66666666.0", "44444444.0"}},
    };
    for (const auto& c : cases) {
        startWith(I, c.bottomRows);
        ASSERT_TRUE(rules.rotatePiece());
        // Upright, the piece is one column wide, so x 4 + 5 = 9 puts it in the last column, over
        // the gap. In the second case two of the four rows also lack column 8; they stay and keep
        // the piece's block.
        ASSERT_TRUE(rules.movePiece(5, 0));
        // Queued before the drop, because hardDrop spawns the next piece before it returns.
        random.queue({drawFor(T)});
        rules.hardDrop();
        EXPECT_EQ(rules.score(), c.score) << c.what;
        EXPECT_EQ(rules.board(), boardOf(c.after)) << c.what;
        // The next piece came in the same step.
        EXPECT_EQ(piece(), (Piece{T, 0, 4, 0})) << c.what;
    }
}

TEST_F(TetrisRulesTest, LevelAndGravityFollowTheClearedRows) {
    // The level is one more than the full tens of lines, and each level takes 50 ms off the 1000
    // ms interval, down to 100. At 170 lines, level 18 gives 1000 - 17 × 50 = 150; at 190, level
    // 20 would give 50 and is held at 100.
    const struct {
        int lines;
        int level;
        double interval;
    } cases[] = {{1, 1, 1000}, {9, 1, 1000},   {10, 2, 950},   {19, 2, 950},
                 {20, 3, 900}, {170, 18, 150}, {180, 19, 100}, {190, 20, 100}};
    TetrisRules counted{random};
    const Board oneFullRow = boardOf({"1111111111"});
    int cleared = 0;
    for (const auto& [lines, level, interval] : cases) {
        while (cleared < lines) {
            // Replacing the board leaves the line count alone, so the total grows by one row per
            // pass.
            counted.setBoard(oneFullRow);
            cleared += counted.clearLines();
        }
        EXPECT_EQ(counted.lines(), lines);
        EXPECT_EQ(counted.level(), level) << lines << " lines";
        EXPECT_EQ(counted.dropInterval(), interval) << lines << " lines";
    }
    // Single rows only: 100 each, whatever the level.
    EXPECT_EQ(counted.score(), 190 * 100);
}

TEST_F(TetrisRulesTest, GravityStepsOnceAnIntervalHasPassedAndDropsTheExcess) {
    startWith(I);
    rules.fall(999);
    EXPECT_EQ(piece().y, 0);
    rules.fall(1);
    EXPECT_EQ(piece().y, 1);
    EXPECT_EQ(rules.dropTimer(), 0);
    // 1900 ms cover one interval and 900 ms more, but the piece takes a single step and the 900
    // are dropped. Had they been kept, the 999 ms below would make 1899 and move it again.
    rules.fall(1900);
    EXPECT_EQ(piece().y, 2);
    EXPECT_EQ(rules.dropTimer(), 0);
    rules.fall(999);
    EXPECT_EQ(piece().y, 2);
}

TEST_F(TetrisRulesTest, GravityLocksAPieceThatCannotFall) {
    startWith(I);
    // From row 0 to row 19, the floor, so the next gravity step has nowhere to go and locks the
    // piece.
    ASSERT_TRUE(rules.movePiece(0, 19));
    random.queue({drawFor(T)});
    rules.fall(1000);
    EXPECT_EQ(rules.board(), boardOf({"....0000.."}));
    EXPECT_EQ(piece(), (Piece{T, 0, 4, 0}));
}

TEST_F(TetrisRulesTest, TheDownKeyKeepsARestingPieceFromLockingWhilePressedInTime) {
    startWith(O);
    ASSERT_TRUE(rules.movePiece(0, 18));
    // 5 × 900 = 4500 ms go by, more than four intervals, yet the timer never reaches 1000, because
    // each softDrop sets it back to 0. On a resting piece softDrop does not lock, unlike gravity.
    for (int i = 0; i < 5; ++i) {
        rules.fall(900);
        rules.softDrop();
        EXPECT_EQ(rules.dropTimer(), 0);
    }
    EXPECT_EQ(rules.board(), boardOf({}));
    // Still free to slide.
    EXPECT_TRUE(rules.movePiece(-1, 0));
    EXPECT_EQ(piece(), (Piece{O, 0, 3, 18}));
    rules.fall(1000);
    EXPECT_EQ(rules.board(), boardOf({"...11.....", "...11....."}));
}

TEST_F(TetrisRulesTest, TheDownKeyMovesOneRowWhenFree) {
    startWith(T);
    // Half an interval is already on the timer; softDrop discards it, so gravity has to wait a
    // full interval after the key.
    rules.fall(500);
    rules.softDrop();
    EXPECT_EQ(piece().y, 1);
    EXPECT_EQ(rules.dropTimer(), 0);
}

TEST_F(TetrisRulesTest, GameOverOnlyWhenTheNewPieceCannotStandWhereItSpawns) {
    // New pieces stand at x 4 in row 0. The flat straight piece needs columns 4 to 7, so a cell in
    // column 8 does not matter. The T has only column 5 in its top row, and the square fits
    // exactly between cells in columns 3 and 6.
    const struct {
        int kind;
        std::string topRow;
        bool over;
    } cases[] = {
        {I, "....0.....", true},  {I, "........0.", false}, {I, ".......0..", true},
        {T, "....0.....", false}, {T, ".....0....", true},  {O, "...0..0...", false},
    };
    for (const auto& [kind, topRow, over] : cases) {
        TetrisRules fresh{random};
        std::vector<std::string> rows(20, "..........");
        rows.front() = topRow;
        fresh.setBoard(boardOf(rows));
        random.queue({drawFor(kind)});
        // Called directly, since startGame would empty the board first.
        fresh.spawnPiece();
        EXPECT_EQ(fresh.isGameOver(), over) << kind << " under " << topRow;
        EXPECT_EQ(fresh.currentPiece().has_value(), !over) << kind << " under " << topRow;
    }
}

TEST_F(TetrisRulesTest, StackedSquaresEndTheGameWhenTheColumnIsFull) {
    startWith(O);
    // Each square fills two rows of columns 4 and 5, so ten fill all 20. The tenth locks in rows 0
    // and 1, where it spawned, and the square after it finds no room.
    for (int drop = 1; drop <= 10; ++drop) {
        ASSERT_FALSE(rules.isGameOver()) << drop;
        rules.hardDrop();
    }
    EXPECT_TRUE(rules.isGameOver());
    EXPECT_FALSE(rules.currentPiece());
    EXPECT_EQ(rules.board(), boardOf(std::vector<std::string>(20, "....11....")));
    // Nothing moves a finished game.
    rules.fall(5000);
    rules.hardDrop();
    EXPECT_EQ(rules.board(), boardOf(std::vector<std::string>(20, "....11....")));
}

TEST_F(TetrisRulesTest, ANewGameStartsFromNothing) {
    startWith(I, {"1111111111"});
    // The cleared row brings 100 points and one line, and the 400 ms stay on the timer, so all
    // three have something to lose when the new game starts.
    rules.clearLines();
    rules.fall(400);
    random.queue({drawFor(T)});
    rules.startGame();
    EXPECT_EQ(rules.board(), boardOf({}));
    EXPECT_EQ(rules.score(), 0);
    EXPECT_EQ(rules.lines(), 0);
    EXPECT_EQ(rules.level(), 1);
    EXPECT_EQ(rules.dropTimer(), 0);
    EXPECT_EQ(rules.dropInterval(), 1000);
    EXPECT_EQ(piece(), (Piece{T, 0, 4, 0}));
}

}  // namespace
}  // namespace game
