#pragma once

#include <cstdint>

#include "life/board.h"
#include "picture/board_picture.h"
#include "platform/geometry.h"

class TApplication;
class TCanvas;
class TLabel;
class TTimer;

// The state of a game, one per program, all 0 at start.
struct GameState {
    std::uint8_t PointsSet = 0;    // a board has been laid out by Set points
    std::uint8_t GameStarted = 0;  // Start game was chosen after Set points
    std::int32_t Generation = 0;   // generations computed since the program started
};

// The cells a generation settles, drawn on the board picture: the engine knows only its own
// drawing interface, the picture nothing of the engine.
class CellsOnPicture final : public CellPainter {
public:
    explicit CellsOnPicture(BoardPicture& picture) : picture_(picture) {}
    void DrawLiveCell(int column, int row) override { picture_.DrawLiveCell(column, row); }
    void DrawDeadCell(int column, int row) override { picture_.DrawDeadCell(column, row); }

private:
    BoardPicture& picture_;
};

// The game's controller: the bodies of the window's menu, timer and click handlers.
class Game {
public:
    Game(TApplication& application, TTimer& timer, TLabel& generation_label, TCanvas& canvas);

    void N1Click();      // Start game
    void N2Click();      // Pause
    void N3Click();      // Continue life
    void N4Click();      // Set points
    void N6Click();      // Exit game
    void Timer1Timer();  // one generation
    // A click released at this client point toggles the cell under it.
    void FormClick(TPoint release_point);

    GameState State;
    LifeBoard Board;

private:
    TApplication& application_;
    TTimer& Timer1;
    TLabel& Labelpok;
    BoardPicture picture_;
    CellsOnPicture cells_on_picture_{picture_};
};
