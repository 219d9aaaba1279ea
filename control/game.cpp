#include "control/game.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/timer.h"

Game::Game(TApplication& application, TForm& form, TTimer& timer, TLabel& generation_label)
    : application_(application), form_(form), Timer1(timer), Labelpok(generation_label), picture_(form.Canvas()) {}

void CellsOnPicture::CellChanged(int column, int row) { form_.GridCellChanged({column, row}); }

void Game::N1Click() {
    Timer1.SetEnabled(true);
    if (State.PointsSet == 1) State.GameStarted = 1;
}

void Game::N2Click() { Timer1.SetEnabled(false); }

void Game::N3Click() { Timer1.SetEnabled(true); }

void Game::N4Click() {
    // The cells that die with the new board, told once the board is cleared.
    std::vector<GridCell> were_alive;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            if (Board.At(c, r) == 1) were_alive.push_back({c, r});
        }
    }
    picture_.DrawEmptyBoard();
    Board.ClearBoard();
    State.PointsSet = 1;
    Board.ClearSnapshot();
    for (const GridCell cell : were_alive) form_.GridCellChanged(cell);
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
    HideCursor();
    if (State.PointsSet != 1) return;
    // The cell under the point where the click was released, in client pixels. The old program
    // measured from the window's outer corner and assumed a 45-pixel frame, title and menu bar;
    // frames differ from one window manager to the next, so only client pixels make a click hit
    // the cell drawn under it.
    if (const std::optional<GridCell> cell = BoardPicture::CellAt(release_point)) ToggleAndDraw(*cell);
}

void Game::FormKeyDown(int key) {
    if (State.PointsSet != 1) return;
    switch (key) {
        case VK_LEFT: MoveCursor(-1, 0); break;
        case VK_RIGHT: MoveCursor(+1, 0); break;
        case VK_UP: MoveCursor(0, -1); break;
        case VK_DOWN: MoveCursor(0, +1); break;
        case VK_SPACE:
        case VK_RETURN:
            if (cursor_) ToggleAndDraw(*cursor_);
            break;
        case VK_ESCAPE: HideCursor(); break;
        default: break;
    }
}

void Game::ToggleAndDraw(GridCell cell) {
    Board.ToggleCell(cell.Column, cell.Row);
    if (Board.At(cell.Column, cell.Row) == 1) {
        picture_.DrawLiveCell(cell.Column, cell.Row);
    } else {
        picture_.DrawDeadCell(cell.Column, cell.Row);
    }
    form_.GridCellChanged(cell);
}

void Game::MoveCursor(int columns, int rows) {
    if (cursor_) {
        cursor_place_ = {(cursor_->Column + columns + ColCount) % ColCount, (cursor_->Row + rows + RowCount) % RowCount};
    }
    cursor_ = cursor_place_;
    form_.ShowFocusOutline(BoardPicture::CursorBox(*cursor_));
    form_.GridFocusMoved();
}

void Game::HideCursor() {
    if (!cursor_) return;
    cursor_.reset();
    form_.HideFocusOutline();
    form_.GridFocusMoved();
}

std::string Game::Name() const { return "Поле"; }

std::string Game::Description() const {
    return "Поле игры «Жизнь», 32 столбца на 25 строк; края поля сомкнуты. Стрелки выбирают клетку, "
           "пробел оживляет или убивает её.";
}

std::string Game::CellName(GridCell cell) const {
    return "Строка " + std::to_string(cell.Row + 1) + ", столбец " + std::to_string(cell.Column + 1);
}

bool Game::CellChecked(GridCell cell) const { return Board.At(cell.Column, cell.Row) == 1; }

PixelRect Game::CellBounds(GridCell cell) const { return BoardPicture::CellBox(cell); }

std::optional<GridCell> Game::CellAt(TPoint client) const { return BoardPicture::CellAt(client); }

std::optional<GridCell> Game::FocusedCell() const { return cursor_; }

void Game::ToggleCell(GridCell cell) {
    // As a click on the cell would: nothing before a board is laid out.
    if (State.PointsSet != 1 || cell.Column < 0 || cell.Column >= ColCount || cell.Row < 0 || cell.Row >= RowCount) {
        return;
    }
    ToggleAndDraw(cell);
}
