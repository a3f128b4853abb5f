#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/task.hpp"
#include "game/scenes/tetris_rules.hpp"

namespace engine {
struct App;
class Container;
class Shape;
class Text;
}  // namespace engine

namespace game {

class Host;
class SaveDataManager;

// The falling-blocks game on the room's PC, over the whole window. It maps the window's arrow
// keys and space to the rules while a game runs, draws the board, the falling piece and the side
// panel, and offers each finished game's score to the save data as the high score.
class TetrisScene {
public:
    using ExitCallback = std::function<void()>;
    enum class State { START, PLAYING, GAME_OVER };

    TetrisScene(engine::App& app, Host& host);
    ~TetrisScene();
    TetrisScene(const TetrisScene&) = delete;
    TetrisScene& operator=(const TetrisScene&) = delete;

    // Given before `init`.
    void setSaveDataManager(SaveDataManager& saveData) { saveDataManager = &saveData; }
    // Builds the hidden mini-game on top of the stage.
    void init();

    // Shows the start screen over an empty board, brings the mini-game to the top and listens
    // to the keys; `onExit` is called when the exit button is pressed.
    void enter(ExitCallback onExit);
    // Hides it and stops listening; a game in progress is abandoned without offering its score.
    void exit();
    void update(double delta);
    bool isActive() const { return active; }

    State state() const { return currentState; }
    // What the side panel shows, and which screen lies over the board.
    const std::string& shownScore() const;
    const std::string& shownHighScore() const;
    const std::string& shownLevel() const;
    bool isStartScreenShown() const;
    bool isGameOverScreenShown() const;
    const TetrisRules& rules() const { return game; }
    // The starting position of a game in progress, for tests and the headless runner to set up.
    void setBoard(const TetrisRules::Board& position) { game.setBoard(position); }

private:
    void createStartScreen();
    void createGameOverScreen();
    void startGame();
    void handleKeyDown(std::string_view key);
    // Ends the game once no piece can be placed, or shows the rows a lock has just cleared.
    void afterStep();
    void gameOver();
    engine::Task<void> offerHighScore(std::weak_ptr<bool> living, int gameNumber);
    void updateUI();
    void drawBoard();
    void drawPiece();

    engine::App& app;
    Host& host;
    SaveDataManager* saveDataManager = nullptr;
    TetrisRules game;
    State currentState = State::START;
    bool active = false;
    ExitCallback onExit;
    std::optional<int> keyHandler;
    // Counts games, so that a late high-score write cannot show the end of a newer game.
    int gamesStarted = 0;
    // The cleared rows the side panel was last refreshed for.
    int shownLines = 0;

    engine::Container* container = nullptr;
    engine::Container* boardContainer = nullptr;
    engine::Shape* cells = nullptr;
    engine::Shape* pieceCells = nullptr;
    // What the board and the piece were last drawn from: redrawing the same would draw the
    // same picture, so a tick that changed neither leaves them as they are.
    std::optional<TetrisRules::Board> drawnBoard;
    std::optional<std::optional<TetrisRules::Piece>> drawnPiece;
    engine::Text* scoreText = nullptr;
    engine::Text* highText = nullptr;
    engine::Text* levelText = nullptr;
    engine::Container* startScreen = nullptr;
    engine::Container* gameOverScreen = nullptr;
    // Expires with the scene, so that a write finishing after it is gone changes nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The mini-game's state as logged ("START", "PLAYING", "GAME_OVER").
constexpr std::string_view toString(TetrisScene::State state) {
    switch (state) {
        case TetrisScene::State::START:
            return "START";
        case TetrisScene::State::PLAYING:
            return "PLAYING";
        case TetrisScene::State::GAME_OVER:
            return "GAME_OVER";
    }
    return "UNKNOWN";
}

}  // namespace game
