/*
 * Plays games of the falling-block scene through its real inputs (key names, presses at stage
 * coordinates and ticks) and checks the scene's state, its shown texts, the drawn pixels and the
 * writes to the store. Randomness is scripted: a case queues the draws it cares about before
 * pressing START, since spawning a piece takes the next draw. Cases then set up a board, drop a
 * piece on it and read the outcome. Store calls can be held and answered later, which lets a case
 * act while the high-score write is still pending.
 */
#include "game/scenes/tetris_scene.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/scenes/tetris_test_boards.hpp"
#include "tests/game/ui/ui_test_stage.hpp"

namespace game {
namespace {

using testing::boardOf;
using testing::drawFor;

using Piece = TetrisRules::Piece;
using State = TetrisScene::State;

constexpr int I = 0;
constexpr int L = 6;
// One tick's delta that makes up a full gravity interval at level 1.
constexpr double ONE_SECOND = 60;

// The mini-game on a headless stage, with a save file in memory.
struct TetrisStage : testing::UITestServices {
    // The mini-game over a save file holding `highScore`, entered and showing START.
    void build(std::int64_t highScore) {
        // The store is filled before init() and enter(), so the scene can show the stored best
        // from its first screen on.
        load({{"tetrisHighScore", highScore}});
        scene.setSaveDataManager(saveData);
        scene.init();
        // The callback only counts presses of the exit button; cases that press it call exit()
        // themselves.
        scene.enter([this] { ++exitPresses; });
    }
    void pressStart() { press(120, 106); }
    void key(const char* name) {
        // Settling after the key lets the work it set off, such as a store write at game over, run
        // as far as it can before the next check.
        app.keys.keyDown(name);
        app.settle();
    }
    // Dereferences without a check, so call it only while a piece is falling; on the start screen
    // there is none.
    const Piece& piece() { return *scene.rules().currentPiece(); }

    // A game with an I piece first, dropped upright into the rightmost column over `rows`.
    void dropStraightInto(const std::vector<std::string>& rows) {
        scene.setBoard(boardOf(rows));
        key("ArrowUp");
        for (int i = 0; i < 5; ++i) {
            key("ArrowRight");
        }
        key(" ");
    }
    // Ends the game: the next piece locks at the top over a column it cannot pass.
    void topOut() {
        // Rows 2 to 19 hold one cell each, in column 4, so none is full and none gets cleared. The
        // falling piece comes to rest in the top rows, and the one after it finds no room.
        scene.setBoard(boardOf(std::vector<std::string>(18, "....1.....")));
        key(" ");
    }
    // A game that scores 300, then ends, with the high-score write left pending.
    void endAGameOf300OverABestOf100WhileTheStoreWaits() {
        build(100);
        host.hold("store", "set");
        app.random.queue({drawFor(I)});
        pressStart();
        dropStraightInto({"111111111.", "111111111."});
        topOut();
    }
    // Keeps the order of the writes. Whatever follows the first space of a record is cut off;
    // without a space, find() gives npos and substr() keeps the whole text.
    std::vector<std::string> highScoreWrites() const {
        std::vector<std::string> found;
        for (const auto& write : store.writes) {
            if (write.starts_with("tetrisHighScore=")) {
                found.push_back(write.substr(0, write.find(' ')));
            }
        }
        return found;
    }

    // Uses the app and host of the base, which are built before the members here and destroyed
    // after them.
    TetrisScene scene{app.app, host};
    int exitPresses = 0;
};

// Inside namespace game a plain testing:: means game::testing, hence the leading :: for
// GoogleTest's own class.
class TetrisSceneTest : public ::testing::Test, protected TetrisStage {
protected:
    void SetUp() override { build(0); }
};

// Builds its mini-game over the high score each case stores.
class TetrisHighScoreTest : public ::testing::Test, protected TetrisStage {};

TEST_F(TetrisSceneTest, EnteringShowsTheStartScreenOverAnEmptyBoard) {
    EXPECT_TRUE(scene.isActive());
    EXPECT_EQ(scene.state(), State::START);
    EXPECT_TRUE(scene.isStartScreenShown());
    EXPECT_FALSE(scene.isGameOverScreenShown());
    EXPECT_FALSE(scene.rules().currentPiece());
    EXPECT_EQ(scene.shownScore(), "0");
    EXPECT_EQ(scene.shownHighScore(), "0");
    EXPECT_EQ(scene.shownLevel(), "1");
}

TEST_F(TetrisSceneTest, KeysAndTicksDoNothingOnTheStartScreen) {
    for (const char* name : {"ArrowLeft", "ArrowDown", "ArrowUp", " ", "Enter"}) {
        key(name);
    }
    scene.update(ONE_SECOND);
    EXPECT_EQ(scene.state(), State::START);
    EXPECT_FALSE(scene.rules().currentPiece());
    // The first piece is chosen when START is pressed, so no draw may be used up before that.
    EXPECT_EQ(app.random.drawsTaken(), 0u);
}

TEST_F(TetrisSceneTest, TheStartButtonAnswersAllOverItsPlate) {
    const struct {
        double x;
        double y;
        bool starts;
    } presses[] = {
        {84, 106, false}, {120, 93, false}, {156, 117, false}, {85, 94, true}, {154, 117, true},
    };
    // The points straddle the plate's edges: x 84 misses and 85 hits, 154 hits and 156 misses, y
    // 93 misses and 94 hits. Each press needs a new enter(), because one that hits leaves the
    // scene PLAYING.
    for (const auto& [x, y, starts] : presses) {
        scene.enter([] {});
        press(x, y);
        EXPECT_EQ(scene.state() == State::PLAYING, starts) << x << ", " << y;
    }
}

TEST_F(TetrisSceneTest, EachPlayingKeyActsOnTheFallingPiece) {
    const struct {
        const char* key;
        Piece after;
    } cases[] = {
        {"ArrowLeft", {I, 0, 3, 0}}, {"ArrowRight", {I, 0, 5, 0}}, {"ArrowUp", {I, 1, 4, 0}},
        {"ArrowDown", {I, 0, 4, 1}}, {"a", {I, 0, 4, 0}},          {"Enter", {I, 0, 4, 0}},
        {"Escape", {I, 0, 4, 0}},    {"Arrowleft", {I, 0, 4, 0}},
    };
    // Each round queues one I, and update(30), half a second, puts 500 ms on the drop timer
    // without a fall. Key names must match exactly, so "Arrowleft" does nothing. Leaving and
    // entering again discards the game before the next key is tried.
    for (const auto& c : cases) {
        app.random.queue({drawFor(I)});
        pressStart();
        scene.update(30);
        key(c.key);
        EXPECT_EQ(piece(), c.after) << c.key;
        // Only the down key starts the gravity count again.
        EXPECT_EQ(scene.rules().dropTimer(), c.key == std::string("ArrowDown") ? 0 : 500) << c.key;
        scene.exit();
        scene.enter([] {});
    }
}

TEST_F(TetrisSceneTest, SpaceLocksAtOnceAndTheNextPieceComesInTheSameStep) {
    app.random.queue({drawFor(I), drawFor(L)});
    pressStart();
    key(" ");
    EXPECT_EQ(scene.rules().board(), boardOf({"....0000.."}));
    EXPECT_EQ(piece(), (Piece{L, 0, 4, 0}));
}

TEST_F(TetrisSceneTest, GravityRunsOnTheTicksOnlyWhilePlaying) {
    app.random.queue({drawFor(I)});
    pressStart();
    scene.update(ONE_SECOND / 2);
    EXPECT_EQ(piece().y, 0);
    scene.update(ONE_SECOND / 2);
    EXPECT_EQ(piece().y, 1);
    scene.exit();
    // Ticks that arrive after exit() must be harmless; the case checks only that they do not make
    // the scene active again.
    scene.update(ONE_SECOND * 5);
    EXPECT_FALSE(scene.isActive());
}

// Redrawing an unchanged board and piece would draw the same picture: such a tick draws
// nothing, and the next change shows at the next tick.
TEST_F(TetrisSceneTest, OnlyATickAfterAChangeDrawsTheBoardAnew) {
    app.random.queue({drawFor(I)});
    pressStart();
    scene.update(1);
    render();
    // One tick is far short of the 60 that make the piece fall, so nothing has changed and
    // render() reports that it drew nothing.
    scene.update(1);
    EXPECT_FALSE(app.runtime.render());
    key("ArrowLeft");
    scene.update(1);
    ASSERT_TRUE(app.runtime.render());
    // The piece's first cell moved from column 4 to column 3 of row 0.
    EXPECT_EQ(rgb(80 + 3 * 8 + 3, 24).b, 0xFF);
    // Cells are 8 pixels apart from x 80, and + 3 lands inside one. The piece now covers columns 3
    // to 6, so column 7, at x 139, must be dark again.
    EXPECT_LT(rgb(80 + 7 * 8 + 3, 24).b, 0x22);
}

TEST_F(TetrisSceneTest, ClearedRowsShowAtOnceAndTenRaiseTheLevel) {
    for (int drop = 1; drop <= 3; ++drop) {
        app.random.queue({drawFor(I)});
    }
    pressStart();
    const std::vector<std::string> fourRows(4, "111111111.");
    // The total of cleared rows goes 4, 8, 12. Passing ten on the third drop raises the level and
    // takes 50 ms off the interval, while that drop itself still adds the 800 of level 1.
    const struct {
        const char* score;
        const char* level;
        double interval;
    } afterDrop[] = {{"800", "1", 1000}, {"1600", "1", 1000}, {"2400", "2", 950}};
    for (const auto& [score, level, interval] : afterDrop) {
        dropStraightInto(fourRows);
        EXPECT_EQ(scene.shownScore(), score);
        EXPECT_EQ(scene.shownLevel(), level);
        EXPECT_EQ(scene.rules().dropInterval(), interval);
    }
}

TEST_F(TetrisSceneTest, KeysAndTicksDoNothingAfterGameOver) {
    pressStart();
    topOut();
    ASSERT_EQ(scene.state(), State::GAME_OVER);
    EXPECT_TRUE(scene.isGameOverScreenShown());
    // A plain auto copies the board, so the later check compares with the state at game over and
    // not with the live board.
    const auto board = scene.rules().board();
    const auto draws = app.random.drawsTaken();
    for (const char* name : {"ArrowLeft", "ArrowRight", "ArrowDown", "ArrowUp", " "}) {
        key(name);
    }
    scene.update(ONE_SECOND * 3);
    EXPECT_EQ(scene.state(), State::GAME_OVER);
    EXPECT_EQ(scene.rules().board(), board);
    EXPECT_EQ(app.random.drawsTaken(), draws);
}

TEST_F(TetrisSceneTest, RetryStartsAFreshGame) {
    pressStart();
    topOut();
    press(120, 111);
    EXPECT_EQ(scene.state(), State::PLAYING);
    EXPECT_FALSE(scene.isGameOverScreenShown());
    // topOut() left column 4 almost full, so an empty board shows that the retry cleared it.
    EXPECT_EQ(scene.rules().board(), boardOf({}));
    EXPECT_TRUE(scene.rules().currentPiece());
}

TEST_F(TetrisHighScoreTest, TheHighScoreIsKeptOnlyWhenBeatenAndShownOnlyAtGameOver) {
    const struct {
        std::int64_t stored;
        std::vector<std::string> writes;
        const char* shownAfter;
    } cases[] = {
        {0, {"tetrisHighScore=300"}, "300"},
        {299, {"tetrisHighScore=300"}, "300"},
        {300, {}, "300"},
        {500, {}, "500"},
    };
    // The edge lies at 300: an equal score is no new best and writes nothing, while a stored 299
    // is beaten.
    for (const auto& c : cases) {
        // Each case gets its own store, scene and draws; a shared store would carry the 300
        // written by one case into the next.
        TetrisStage fresh;
        fresh.build(c.stored);
        fresh.app.random.queue({drawFor(I)});
        fresh.pressStart();
        fresh.dropStraightInto({"11111111..", "111111111.", "11111111..", "111111111."});
        ASSERT_EQ(fresh.scene.shownScore(), "300");
        // The best score shown stays until the game ends.
        EXPECT_EQ(fresh.scene.shownHighScore(), std::to_string(c.stored));
        fresh.topOut();
        EXPECT_EQ(fresh.highScoreWrites(), c.writes) << c.stored;
        EXPECT_EQ(fresh.scene.shownHighScore(), c.shownAfter) << c.stored;
        EXPECT_EQ(fresh.store.values["tetrisHighScore"], std::stoll(c.shownAfter)) << c.stored;
    }
}

TEST_F(TetrisHighScoreTest, TheGameOverScreenWaitsForTheWrite) {
    endAGameOf300OverABestOf100WhileTheStoreWaits();
    EXPECT_EQ(scene.state(), State::GAME_OVER);
    EXPECT_FALSE(scene.isGameOverScreenShown());
    EXPECT_EQ(scene.shownHighScore(), "100");
    // Neither input nor time may change the state while the write is pending.
    key("ArrowLeft");
    scene.update(ONE_SECOND);
    EXPECT_EQ(scene.state(), State::GAME_OVER);

    // Completes the held write; settle() then lets the scene go on to show the screen and the new
    // best.
    host.answer("store", "set", nullptr);
    app.settle();
    EXPECT_TRUE(scene.isGameOverScreenShown());
    EXPECT_EQ(scene.shownHighScore(), "300");
}

TEST_F(TetrisHighScoreTest, AFailedWriteIsLoggedAndTheGameCanBeRetried) {
    endAGameOf300OverABestOf100WhileTheStoreWaits();
    // A refused write must still lead to the game-over screen, or the player could not reach the
    // retry button.
    host.refuse("store", "set", "disk full");
    app.settle();
    EXPECT_TRUE(scene.isGameOverScreenShown());
    ASSERT_EQ(host.logLines().size(), 1u);
    EXPECT_NE(host.logLines()[0].find("high score"), std::string::npos);
    press(120, 111);
    EXPECT_EQ(scene.state(), State::PLAYING);
}

TEST_F(TetrisHighScoreTest, AWriteThatEndsAfterANewGameBeganLeavesThatGameAlone) {
    build(0);
    host.hold("store", "set");
    app.random.queue({drawFor(I)});
    pressStart();
    // One full row beats the stored 0, so ending this game starts a write, which the hold keeps
    // open.
    dropStraightInto({"111111111."});
    topOut();
    press(20, 17);
    EXPECT_EQ(exitPresses, 1);
    scene.exit();
    scene.enter([] {});
    pressStart();
    // The answer belongs to the first game's write but arrives while the second game plays. What
    // follows the write must not end the new game or cover it with the game-over screen.
    host.answer("store", "set", nullptr);
    app.settle();
    EXPECT_EQ(scene.state(), State::PLAYING);
    EXPECT_FALSE(scene.isGameOverScreenShown());
}

TEST_F(TetrisSceneTest, LeavingMidGameShowsTheStartScreenWithTheLastScoreOnReturn) {
    for (int drop = 1; drop <= 3; ++drop) {
        app.random.queue({drawFor(I)});
    }
    pressStart();
    for (int drop = 1; drop <= 3; ++drop) {
        dropStraightInto(std::vector<std::string>(4, "111111111."));
    }
    press(20, 17);
    ASSERT_EQ(exitPresses, 1);
    scene.exit();
    EXPECT_FALSE(scene.isActive());
    scene.enter([] {});
    EXPECT_EQ(scene.state(), State::START);
    EXPECT_TRUE(scene.isStartScreenShown());
    // Entering again clears the board and the piece, but the score and level texts keep the values
    // of the abandoned game: three drops of 800 and twelve rows.
    EXPECT_EQ(scene.rules().board(), boardOf({}));
    EXPECT_FALSE(scene.rules().currentPiece());
    EXPECT_EQ(scene.shownScore(), "2400");
    EXPECT_EQ(scene.shownLevel(), "2");
    // An abandoned game is not offered as the best.
    EXPECT_TRUE(highScoreWrites().empty());
    EXPECT_EQ(scene.shownHighScore(), "0");
}

TEST_F(TetrisSceneTest, EnteringAgainListensToEachKeyOnce) {
    scene.exit();
    scene.enter([] {});
    scene.enter([] {});
    app.random.queue({drawFor(I)});
    pressStart();
    key("ArrowLeft");
    // One listener moves the piece from 4 to 3; a second one left by the repeated enter() would
    // take it to 2.
    EXPECT_EQ(piece().x, 3);
}

TEST_F(TetrisSceneTest, PressesNeverReachWhatLiesBeneath) {
    int pressesBeneath = 0;
    auto* beneath = app.stage.emplaceChild<engine::Shape>();
    beneath->rect(0, 0, 240, 192).fill(0x00FF00);
    beneath->setInteractive(true);
    beneath->setOnPointerDown([&](const engine::PointerEvent&) { ++pressesBeneath; });
    // Entered again once the shape is on the stage; from here the scene must take presses in the
    // corner, on the board and beside it.
    scene.enter([] {});
    for (const auto& [x, y] : {std::pair{2.0, 190.0}, {120.0, 60.0}, {200.0, 150.0}}) {
        press(x, y);
    }
    EXPECT_EQ(pressesBeneath, 0);
    scene.exit();
    // The same corner press now gets through, which proves that the shape was able to receive it.
    press(2, 190);
    EXPECT_EQ(pressesBeneath, 1);
}

TEST_F(TetrisSceneTest, LockedCellsShowWholeBetweenTheGridLinesInsideAFullBorder) {
    app.random.queue({drawFor(I)});
    pressStart();
    key(" ");
    // Locked cells reach the picture at a tick, so update() has to come before render().
    scene.update(1);
    render();
    const auto is = [this](int x, int y, std::uint32_t color) {
        const auto p = rgb(x, y);
        return (static_cast<std::uint32_t>(p.r) << 16 | p.g << 8 | p.b) == color;
    };
    // The straight piece lies in row 19, columns 4 to 7: cells from (80 + 32, 21 + 152), each
    // 7 x 7 in cyan with the grid in the pixel after it.
    for (int column = 4; column < 8; ++column) {
        const int left = 80 + column * 8;
        // Row 19 covers y 173 to 179, since 21 + 19 * 8 is 173. The ASSERT stops at the first
        // wrong pixel instead of reporting up to 196 of them.
        for (int y = 173; y < 180; ++y) {
            for (int x = left; x < left + 7; ++x) {
                ASSERT_TRUE(is(x, y, 0x00FFFF)) << "cell " << column << " at " << x << "," << y;
            }
        }
        EXPECT_TRUE(is(left + 7, 176, 0x222222)) << "grid after cell " << column;
        EXPECT_TRUE(is(left + 3, 180, 0x222222)) << "grid below cell " << column;
    }
    // The grid's outer lines lie just inside the border: x 79 and 159, y 20 and 180.
    for (const auto& [x, y] : {std::pair{79, 100}, {159, 100}, {120, 20}, {120, 180}, {87, 50}}) {
        EXPECT_TRUE(is(x, y, 0x222222)) << "grid at " << x << "," << y;
    }
    // The border runs whole on all four sides, one pixel outside the grid.
    for (int x = 78; x <= 160; ++x) {
        EXPECT_TRUE(is(x, 19, 0x444444)) << "top border at x " << x;
        EXPECT_TRUE(is(x, 181, 0x444444)) << "bottom border at x " << x;
    }
    for (int y = 19; y <= 181; ++y) {
        EXPECT_TRUE(is(78, y, 0x444444)) << "left border at y " << y;
        EXPECT_TRUE(is(160, y, 0x444444)) << "right border at y " << y;
    }
    // An empty cell is the backdrop's dark, and nothing is drawn outside the border.
    const auto empty = rgb(84, 25);
    // The point (84, 25) lies inside column 0 of row 0, which spans x 80 to 86 and y 21 to 27, far
    // from the locked piece.
    EXPECT_LT(empty.g, 0x22);
    EXPECT_EQ(rgb(77, 100).g, empty.g);
    EXPECT_EQ(rgb(161, 100).g, empty.g);
    EXPECT_EQ(rgb(120, 182).g, empty.g);
}

}  // namespace
}  // namespace game
