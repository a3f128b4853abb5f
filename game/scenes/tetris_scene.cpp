/*
 * Runs a falling-blocks game as a full-window overlay on the stage, while a separate rules object
 * holds the board, piece and score. Frame ticks and key presses both change the rules only in the
 * PLAYING state and then pass through afterStep, which spots a lost game or newly cleared rows.
 * Ticks also redraw the board and piece, each compared with a stored copy of what was last drawn.
 * The end of a game starts a coroutine that saves the score before the retry screen appears. The
 * save data manager must be set and init called before enter, because the other methods use the
 * nodes built there.
 */
#include "game/scenes/tetris_scene.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/key_dispatch.hpp"
#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/host.hpp"
#include "game/pixel_font.hpp"
#include "game/save_data_manager.hpp"
#include "game/scenes/exit_button.hpp"
#include "game/screen_size.hpp"
#include "game/ui/outlined_plate.hpp"

namespace game {

namespace {

constexpr int CELL = 8;
// One pixel less than the cell pitch, which leaves the last pixel column and row of each cell free
// for the grid lines.
constexpr int CELL_FILL = 7;
constexpr double BOARD_WIDTH = TetrisRules::COLUMNS * CELL;
constexpr double BOARD_HEIGHT = TetrisRules::ROWS * CELL;
// Centred across, five pixels below the centre down.
constexpr double BOARD_X = (SCREEN_SIZE.width - BOARD_WIDTH) / 2;
// With a 192 pixel high screen and a 160 pixel high board this gives 16 + 5 = 21, which is also
// the y of the side panel's first label.
constexpr double BOARD_Y = (SCREEN_SIZE.height - BOARD_HEIGHT) / 2 + 5;
// 80 + 80 + 8 = 168, which leaves 72 pixels for the panel up to the right edge of the screen.
constexpr double PANEL_X = BOARD_X + BOARD_WIDTH + 8;
constexpr double CENTRE_X = SCREEN_SIZE.width / 2;
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t GRID_COLOR = 0x222222;
constexpr std::uint32_t BORDER_COLOR = 0x444444;
constexpr double HALF_PIXEL = 0.5;

// The parent owns the node; the returned reference lets init keep a pointer to the texts that
// change later.
engine::Text& addText(engine::Container& parent, std::string text, double size, std::uint32_t color,
                      double x, double y) {
    auto* node = parent.emplaceChild<engine::Text>(std::move(text), pixelText(size, color));
    node->setPosition(x, y);
    return *node;
}

// The middle anchor makes (x, y) the centre of the text, so a label stays centred whatever its
// length.
engine::Text& addCentredText(engine::Container& parent, std::string text, double size,
                             std::uint32_t color, double x, double y) {
    engine::Text& node = addText(parent, std::move(text), size, color, x, y);
    node.setAnchor(0.5, 0.5);
    return node;
}

// START and RETRY: a dark red plate 70 × 24 centred on (x, y), pressable all over.
void addButton(engine::Container& parent, const char* label, double x, double y,
               std::function<void()> onPress) {
    auto* button = parent.emplaceChild<engine::Container>();
    button->setPosition(x, y);
    button->setInteractive(true);
    button->setCursor(engine::Cursor::Pointer);
    // The plate's rounded corners would leave its corners unpressable.
    button->emplaceChild<engine::Shape>()->rect(-35, -12, 70, 24).fill(0x000000, 0);
    drawOutlinedPlate(*button->emplaceChild<engine::Shape>(), {.x = -35,
                                                               .y = -12,
                                                               .width = 70,
                                                               .height = 24,
                                                               .radius = 4,
                                                               .fill = 0x330000,
                                                               .fillAlpha = 1,
                                                               .outline = RED,
                                                               .outlineAlpha = 1});
    addCentredText(*button, label, 8, RED, 0, 0);
    // Runs a local copy, so the callable outlives the call even if the action replaces or destroys
    // this handler.
    button->setOnPointerDown([action = std::move(onPress)](const engine::PointerEvent&) {
        const auto run = action;
        run();
    });
}

}  // namespace

// The rules keep a reference to the app's random source, so the app has to outlive the scene.
TetrisScene::TetrisScene(engine::App& gameApp, Host& gameHost)
    : app(gameApp), host(gameHost), game(gameApp.random) {}

// The listener captures this scene and must not outlive it. After exit the id is already reset, so
// nothing is removed twice.
TetrisScene::~TetrisScene() {
    if (keyHandler) {
        app.keys.removeKeyDownListener(*keyHandler);
    }
}

void TetrisScene::init() {
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    container->setVisible(false);

    // Takes every press, so that nothing in the room beneath can be pressed.
    auto* overlay = container->emplaceChild<engine::Shape>();
    overlay->rect(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height).fill(0x000000, 0.95);
    overlay->setInteractive(true);

    boardContainer = container->emplaceChild<engine::Container>();
    boardContainer->setPosition(BOARD_X, BOARD_Y);
    // The board's 1 px lines lie on integer coordinates and light the pixel up and left of
    // each, as Cairo's own rule has it; they are traced through that pixel's centre. The
    // border around (-1, -1) to (81, 161) then runs just outside the grid on all four sides.
    boardContainer->emplaceChild<engine::Shape>()
        ->rect(-1 - HALF_PIXEL, -1 - HALF_PIXEL, BOARD_WIDTH + 2, BOARD_HEIGHT + 2)
        .stroke(1, BORDER_COLOR);
    // Two shapes, so that a falling piece redraws only its own four cells and not the locked cells
    // and the grid.
    cells = boardContainer->emplaceChild<engine::Shape>();
    pieceCells = boardContainer->emplaceChild<engine::Shape>();

    addText(*container, "SCORE", 6, 0xFFFFFF, PANEL_X, 21);
    scoreText = &addText(*container, "0", 6, 0xFFFFFF, PANEL_X, 31);
    addText(*container, "HIGH", 6, 0xFFFFFF, PANEL_X, 51);
    highText = &addText(*container, "0", 6, 0xFFFFFF, PANEL_X, 61);
    addText(*container, "LV", 6, 0xFFFFFF, PANEL_X, 81);
    levelText = &addText(*container, "1", 6, 0xFFFFFF, PANEL_X, 91);

    createStartScreen();
    createGameOverScreen();
    // Added after both screens so that it lies above them and the game can be left from either.
    addExitButton(*container, 8, 8, [this] {
        if (onExit) {
            // A copy: the callback closes this scene.
            const auto callback = onExit;
            callback();
        }
    });
    // Ownership passes to the stage here; the raw node pointers in the members stay usable only
    // while the stage keeps this tree.
    app.stage.addChild(std::move(root));
}

void TetrisScene::createStartScreen() {
    startScreen = container->emplaceChild<engine::Container>();
    addCentredText(*startScreen, "TETRIS", 10, RED, CENTRE_X, 66);
    addButton(*startScreen, "START", CENTRE_X, 106, [this] { startGame(); });
    addCentredText(*startScreen, "ARROWS:MOVE  UP:ROTATE", 5, 0x888888, CENTRE_X, 141);
}

void TetrisScene::createGameOverScreen() {
    gameOverScreen = container->emplaceChild<engine::Container>();
    gameOverScreen->setVisible(false);
    gameOverScreen->emplaceChild<engine::Shape>()
        ->rect(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height)
        .fill(0x000000, 0.8);
    addCentredText(*gameOverScreen, "GAME OVER", 8, RED, CENTRE_X, 76);
    addButton(*gameOverScreen, "RETRY", CENTRE_X, 111, [this] { startGame(); });
}

void TetrisScene::enter(ExitCallback exitCallback) {
    onExit = std::move(exitCallback);
    active = true;
    container->setVisible(true);
    currentState = State::START;
    // Drops the board and piece but not the score or level, so the panel refreshed below still
    // shows the last game's figures.
    game.clearBoard();
    startScreen->setVisible(true);
    gameOverScreen->setVisible(false);
    boardContainer->setVisible(true);
    updateUI();
    drawBoard();
    drawPiece();
    container->bringToFront();
    // Entering again without an exit keeps the existing listener; a second one would make each key
    // press act twice.
    if (!keyHandler) {
        keyHandler =
            app.keys.addKeyDownListener([this](std::string_view key) { handleKeyDown(key); });
    }
}

void TetrisScene::exit() {
    active = false;
    container->setVisible(false);
    // Leaving GAME_OVER also stops a high-score write still under way from showing the retry
    // screen later.
    currentState = State::START;
    if (keyHandler) {
        app.keys.removeKeyDownListener(*keyHandler);
        keyHandler.reset();
    }
}

void TetrisScene::update(double delta) {
    if (!active || currentState != State::PLAYING) {
        return;
    }
    // Delta counts frames of a sixtieth of a second: 1 becomes about 16.67 ms, so some 60 such
    // frames fill the starting interval of 1000 ms.
    game.fall(delta * 1000 / 60);
    // Comes before the drawing, which still runs once when this step ends the game; later ticks
    // return at the top.
    afterStep();
    drawBoard();
    drawPiece();
}

// Reads the text node and not the rules, so it tells what the panel showed at its last refresh.
const std::string& TetrisScene::shownScore() const {
    return scoreText->text();
}

const std::string& TetrisScene::shownHighScore() const {
    return highText->text();
}

const std::string& TetrisScene::shownLevel() const {
    return levelText->text();
}

// Both flags are needed, since exit hides only the outer container and leaves the start screen's
// own flag as it was.
bool TetrisScene::isStartScreenShown() const {
    return container->visible() && startScreen->visible();
}

bool TetrisScene::isGameOverScreenShown() const {
    return container->visible() && gameOverScreen->visible();
}

void TetrisScene::startGame() {
    // Makes a write from an earlier game recognisable as stale: one begun in game 1 finds 2 here
    // and leaves the screen alone.
    ++gamesStarted;
    currentState = State::PLAYING;
    game.startGame();
    // Has to follow the rules' reset, so that the panel and shownLines start from the new game's
    // values.
    updateUI();
    startScreen->setVisible(false);
    gameOverScreen->setVisible(false);
    boardContainer->setVisible(true);
}

void TetrisScene::handleKeyDown(std::string_view key) {
    if (currentState != State::PLAYING) {
        return;
    }
    if (key == "ArrowLeft") {
        game.movePiece(-1, 0);
    } else if (key == "ArrowRight") {
        game.movePiece(1, 0);
    } else if (key == "ArrowDown") {
        game.softDrop();
    } else if (key == "ArrowUp") {
        game.rotatePiece();
    } else if (key == " ") {
        game.hardDrop();
    }
    // Needed after keys too, because a hard drop can clear rows or end the game without waiting
    // for a tick. For an unmapped key it finds nothing changed.
    afterStep();
}

void TetrisScene::afterStep() {
    // Tested first: rows cleared by the final lock reach the panel through the refresh in
    // offerHighScore. Since gameOver leaves PLAYING, this branch is taken once per game.
    if (game.isGameOver()) {
        gameOver();
    } else if (game.lines() != shownLines) {
        updateUI();
    }
}

void TetrisScene::gameOver() {
    // From here on neither ticks nor keys act on the board, while the write is pending too.
    currentState = State::GAME_OVER;
    // Hands over the game's number as it is now, to be compared with the live counter once the
    // write has finished.
    engine::spawn(host.executor(), offerHighScore(alive, gamesStarted));
}

// Takes its arguments by value so that they live in the coroutine across the wait. A failed write
// is logged and the retry screen still follows.
engine::Task<void> TetrisScene::offerHighScore(std::weak_ptr<bool> living, int gameNumber) {
    try {
        auto write = saveDataManager->setTetrisHighScore(game.score());
        co_await std::move(write);
    } catch (const std::exception& error) {
        host.log(std::string("Could not save the high score: ") + error.what());
    }
    // The player may have left, or left and started another game, while it was written.
    if (living.expired() || gameNumber != gamesStarted || currentState != State::GAME_OVER) {
        // Expiry is tested first in the condition, so the members after it are not read once the
        // scene is gone.
        co_return;
    }
    // Runs after the write so that the panel picks up the high score as the save data now holds
    // it.
    updateUI();
    gameOverScreen->setVisible(true);
}

void TetrisScene::updateUI() {
    // Recording the count here keeps afterStep quiet until more rows go: from 4 cleared rows to 6
    // it refreshes once.
    shownLines = game.lines();
    scoreText->setText(std::to_string(game.score()));
    highText->setText(std::to_string(saveDataManager->getTetrisHighScore()));
    levelText->setText(std::to_string(game.level()));
}

void TetrisScene::drawBoard() {
    const auto& board = game.board();
    // The stored copy is empty before the first call, so even an empty board gets its grid drawn
    // once.
    if (drawnBoard == board) {
        return;
    }
    drawnBoard = board;
    cells->clear();
    for (int row = 0; row < TetrisRules::ROWS; ++row) {
        for (int column = 0; column < TetrisRules::COLUMNS; ++column) {
            const int kind = board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (kind != TetrisRules::EMPTY) {
                // Row 5, column 3 fills x 24 to 30 and y 40 to 46; pixel 31 and pixel 47 stay free
                // for the grid.
                cells->rect(column * CELL, row * CELL, CELL_FILL, CELL_FILL)
                    .fill(TetrisRules::PIECE_COLORS[static_cast<std::size_t>(kind)]);
            }
        }
    }
    // A line at x = 8 lights the pixel column before it, the gap after a cell's seven pixels,
    // so the grid never covers a locked cell.
    for (int column = 0; column <= TetrisRules::COLUMNS; ++column) {
        // Column 4 gives 31.5, the centre of pixel 31. Counting up to and including COLUMNS draws
        // 11 lines, so both outer edges are closed.
        const double x = column * CELL - HALF_PIXEL;
        cells->moveTo(x, 0).lineTo(x, BOARD_HEIGHT);
    }
    for (int row = 0; row <= TetrisRules::ROWS; ++row) {
        const double y = row * CELL - HALF_PIXEL;
        cells->moveTo(0, y).lineTo(BOARD_WIDTH, y);
    }
    cells->stroke(1, GRID_COLOR);
}

void TetrisScene::drawPiece() {
    const auto& piece = game.currentPiece();
    // Piece compares kind, rotation and position, so a piece that has not moved or turned is left
    // as drawn.
    if (drawnPiece == piece) {
        return;
    }
    drawnPiece = piece;
    pieceCells->clear();
    // Returns after the clearing, so a piece that has gone also leaves the picture.
    if (!piece) {
        return;
    }
    for (const auto& cell : TetrisRules::getBlocks(piece->type, piece->rotation)) {
        // Offsets count from the piece's top-left corner: a piece at (3, 0) with a cell at (1, 1)
        // fills from pixel (32, 8).
        pieceCells->rect((piece->x + cell.dx) * CELL, (piece->y + cell.dy) * CELL, CELL_FILL,
                         CELL_FILL);
    }
    pieceCells->fill(TetrisRules::PIECE_COLORS[static_cast<std::size_t>(piece->type)]);
}

}  // namespace game
