#include "control/game.h"

#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/label.h"
#include "platform/timer.h"

Game::Game(TApplication& application, TTimer& timer, TLabel& generation_label, TCanvas& canvas)
    : application_(application), Timer1(timer), Labelpok(generation_label), picture_(canvas) {}

void Game::N1Click() {
    Timer1.SetEnabled(true);
    if (State.PointsSet == 1) State.GameStarted = 1;
}

void Game::N2Click() { Timer1.SetEnabled(false); }

void Game::N3Click() { Timer1.SetEnabled(true); }

void Game::N4Click() {
    picture_.DrawEmptyBoard();
    Board.ClearBoard();
    State.PointsSet = 1;
    Board.ClearSnapshot();
    Timer1.SetEnabled(false);
    Labelpok.SetCaption("");
}

void Game::N6Click() { application_.Terminate(); }

void Game::Timer1Timer() {
    if (State.PointsSet != 1 || State.GameStarted != 1) return;
    Board.StepGeneration(cells_on_picture_);
    // 32-bit and wrapping, as the counter always was; not an overflow fault after 34 years.
    State.Generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(State.Generation) + 1u);
    Labelpok.SetCaption(std::to_string(State.Generation));
    Timer1.SetInterval(500);
}

void Game::FormClick(TPoint release_point) {
    if (State.PointsSet != 1) return;
    // The cell under the point where the click was released, in client pixels. The old program
    // measured from the window's outer corner and assumed a 45-pixel frame, title and menu bar;
    // frames differ from one window manager to the next, so only client pixels make a click hit
    // the cell drawn under it.
    const std::optional<BoardCell> cell = BoardPicture::CellAt(release_point);
    if (!cell) return;
    Board.ToggleCell(cell->Column, cell->Row);
    if (Board.At(cell->Column, cell->Row) == 1) {
        picture_.DrawLiveCell(cell->Column, cell->Row);
    } else {
        picture_.DrawDeadCell(cell->Column, cell->Row);
    }
}
