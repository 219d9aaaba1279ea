#include "control/game.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/timer.h"
#include "platform/translation.h"

Game::Game(TApplication& application, TForm& form, TTimer& timer, TLabel& generation_label)
    : application_(application), form_(form), Timer1(timer), Labelpok(generation_label), picture_(form.Canvas()) {}

void CellsOnPicture::CellChanged(int column, int row) {
    const GridCell cell{column, row};
    if (watched_ == cell) watched_changed_ = true;
    form_.GridCellChanged(cell);
}

namespace {

// The keys of the board, which before Set points say that there is none yet.
bool IsBoardKey(int key) {
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_SPACE:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_R:
        case VK_N: return true;
        default: return false;
    }
}

}  // namespace

void Game::N1Click() {
    Timer1.SetEnabled(true);
    if (State.PointsSet == 1) State.GameStarted = 1;
    AnnounceStatus();
    CommandHeard();
}

void Game::N2Click() {
    Timer1.SetEnabled(false);
    AnnounceStatus();
    CommandHeard();
}

void Game::N3Click() {
    Timer1.SetEnabled(true);
    AnnounceStatus();
    CommandHeard();
}

void Game::N4Click() {
    LayOutEmptyBoard();
    Say(Translate("Game", "The board is empty."));
    CommandHeard();
}

void Game::LayOutEmptyBoard() {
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

void Game::LayOut(const Pattern& pattern, const std::string& source) {
    LayOutEmptyBoard();
    const PatternCell origin = CentredOrigin(pattern);
    for (const PatternCell& cell : pattern.Alive) ToggleAndDraw({origin.Column + cell.Column, origin.Row + cell.Row});
    const std::size_t alive = pattern.Alive.size();
    if (alive == 0) {
        Say(FillIn(Translate("Game", "Laid out from %1: no cell alive"), {source}));
    } else if (alive == 1) {
        Say(FillIn(Translate("Game", "Laid out from %1: one cell alive"), {source}));
    } else {
        Say(FillIn(Translate("Game", "Laid out from %1: %2 cells alive"), {source, std::to_string(alive)}));
    }
    AnswerHeard();
}

void Game::Timer1Timer() {
    if (State.PointsSet != 1 || State.GameStarted != 1) return;
    cells_on_picture_.Watch(cursor_);
    Board.StepGeneration(cells_on_picture_);
    // 32-bit and wrapping, as the counter always was; not an overflow fault after 34 years.
    State.Generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(State.Generation) + 1u);
    Labelpok.SetCaption(std::to_string(State.Generation));
    Timer1.SetInterval(500);
    TellCursorCell(cells_on_picture_.WatchedChanged());
}

void Game::FormClick(TPoint release_point) {
    HideCursor();
    if (State.PointsSet != 1) return;
    // The cell under the point where the click was released, in client pixels. The old program
    // measured from the window's outer corner and assumed a 45-pixel frame, title and menu bar;
    // frames differ from one window manager to the next, so only client pixels make a click hit
    // the cell drawn under it.
    if (const std::optional<GridCell> cell = BoardPicture::CellAt(release_point)) {
        ToggleAndDraw(*cell);
        AnnounceCellState(*cell);
    }
}

void Game::FormKeyDown(int key, bool shift) {
    if (key == VK_G) {
        AnnounceStatus();
        AnswerHeard();
        return;
    }
    if (State.PointsSet != 1) {
        // 800 cells are there for a screen reader to find, where nothing is drawn yet.
        if (IsBoardKey(key)) Say(Translate("Game", "No board yet. Set points lays one out."));
        return;
    }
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
        case VK_R: Say(RowSummary(cursor_place_.Row)); break;
        case VK_N: FindLiveCell(shift ? ReadingOrder::Backward : ReadingOrder::Forward); break;
        default: return;
    }
    AnswerHeard();
}

void Game::FormKeyboardEnter() {
    if (State.PointsSet != 1 || cursor_) return;
    // The window tells of the focus itself as the keyboard arrives.
    cursor_ = cursor_place_;
    form_.ShowFocusOutline(BoardPicture::CursorBox(*cursor_));
    answer_.Add(CellName(*cursor_), SpokenAnswer::kCellWords, 1);
    AnswerHeard();
}

void Game::ToggleAndDraw(GridCell cell) {
    Board.ToggleCell(cell.Column, cell.Row);
    if (Board.At(cell.Column, cell.Row) == 1) {
        picture_.DrawLiveCell(cell.Column, cell.Row);
    } else {
        picture_.DrawDeadCell(cell.Column, cell.Row);
    }
    form_.GridCellChanged(cell);
    // The cursor's cell says its new state as a check box does.
    if (cursor_ == cell) {
        form_.GridCellNews(cell);
        answer_.Add({}, SpokenAnswer::kCellWords / 2, 1);  // "not checked"
    }
}

void Game::MoveCursor(int columns, int rows) {
    if (cursor_) {
        cursor_place_ = {(cursor_->Column + columns + ColCount) % ColCount, (cursor_->Row + rows + RowCount) % RowCount};
    }
    MoveCursorTo(cursor_place_);
}

void Game::MoveCursorTo(GridCell cell) {
    cursor_place_ = cell;
    cursor_ = cell;
    form_.ShowFocusOutline(BoardPicture::CursorBox(cell));
    form_.GridFocusMoved();
    answer_.Add(CellName(cell), SpokenAnswer::kCellWords, 1);
}

void Game::FindLiveCell(ReadingOrder order) {
    const std::optional<GridCell> found = NextLiveCell(Board, cursor_ ? *cursor_ : cursor_place_, order);
    if (!found) {
        Say(Translate("Game", "No live cell."));
    } else if (found == cursor_) {
        // A screen reader says nothing of a move to where the keyboard is already.
        Say(Translate("Game", "This is the only live cell."));
    } else {
        MoveCursorTo(*found);
    }
}

void Game::HideCursor() {
    if (!cursor_) return;
    cursor_.reset();
    form_.HideFocusOutline();
    form_.GridFocusMoved();
}

std::string Game::Name() const { return Translate("Game", "Board"); }

std::string Game::Description() const {
    // Said each time the board takes the keyboard, so only what is true now and not said else:
    // the board's size is the table's own, the keys are in the window's description.
    if (State.PointsSet != 1) return Translate("Game", "Set points lays out a board.");
    return {};
}

std::string Game::CellName(GridCell cell) const {
    return FillIn(Translate("Game", "Row %1, column %2"), {std::to_string(cell.Row + 1), std::to_string(cell.Column + 1)});
}

std::string Game::StatusPhrase() const {
    const std::string count = std::to_string(State.Generation);
    std::string phrase;
    if (State.GameStarted != 1) {
        phrase = FillIn(Translate("Game", "Not started, generation %1"), {count});
    } else if (Timer1.Enabled() && Timer1.Running()) {
        // Running only while the timer is armed: one that could not be had counts as enabled but
        // brings no generation.
        phrase = FillIn(Translate("Game", "Running, generation %1"), {count});
    } else {
        phrase = FillIn(Translate("Game", "Paused, generation %1"), {count});
    }
    if (State.PointsSet != 1) return phrase;
    const int alive = CountAlive(Board);
    if (alive == 0) return phrase + ", " + Translate("Game", "none alive");
    if (alive == 1) return phrase + ", " + Translate("Game", "one alive");
    return phrase + ", " + FillIn(Translate("Game", "%1 alive"), {std::to_string(alive)});
}

std::string Game::RowSummary(int row) const {
    // Runs of live cells, left to right.
    std::string columns;
    int alive = 0;
    for (int column = 0; column < ColCount;) {
        if (Board.At(column, row) != 1) {
            ++column;
            continue;
        }
        int last = column;
        while (last + 1 < ColCount && Board.At(last + 1, row) == 1) ++last;
        alive += last - column + 1;
        if (!columns.empty()) columns += ", ";
        const std::string first_name = std::to_string(column + 1);
        if (last == column) {
            columns += first_name;
        } else if (last == column + 1) {
            columns += first_name + ", " + std::to_string(last + 1);
        } else {
            columns += FillIn(Translate("Game", "%1 to %2"), {first_name, std::to_string(last + 1)});
        }
        column = last + 1;
    }
    const std::string row_name = std::to_string(row + 1);
    if (alive == 0) return FillIn(Translate("Game", "Row %1, all dead"), {row_name});
    if (alive == 1) return FillIn(Translate("Game", "Row %1, one alive: column %2"), {row_name, columns});
    return FillIn(Translate("Game", "Row %1, %2 alive: columns %3"), {row_name, std::to_string(alive), columns});
}

void Game::AnnounceStatus() { Say(StatusPhrase()); }

void Game::Say(const std::string& text) {
    form_.Announce(text);
    answer_.Add(text, SpokenAnswer::kNewsWords, 2);
}

void Game::AnnounceCellState(GridCell cell) {
    const bool alive = Board.At(cell.Column, cell.Row) == 1;
    Say(FillIn(alive ? Translate("Game", "%1: alive") : Translate("Game", "%1: dead"), {CellName(cell)}));
}

void Game::TellCursorCell(bool changed) {
    if (!cursor_) return;
    const bool alive = Board.At(cursor_->Column, cursor_->Row) == 1;
    switch (cursor_news_.Generation(changed, alive)) {
        case CellNewsPace::News::None: break;
        case CellNewsPace::News::NewState: form_.GridCellNews(*cursor_); break;
        case CellNewsPace::News::Changing: form_.Announce(Translate("Game", "Changing")); break;
        case CellNewsPace::News::Settled:
            form_.Announce(alive ? Translate("Game", "Settled: alive") : Translate("Game", "Settled: dead"));
            break;
    }
}

void Game::AnswerHeard() {
    const GridCell cell = cursor_ ? *cursor_ : cursor_place_;
    cursor_news_.Heard(Board.At(cell.Column, cell.Row) == 1, answer_.Generations());
    answer_.Clear();
}

void Game::CommandHeard() {
    // From the menu the keyboard comes back to the board, whose cell the screen reader says first.
    if (cursor_) answer_.Add(CellName(*cursor_), SpokenAnswer::kCellWords, 1);
    AnswerHeard();
}

bool Game::CellChecked(GridCell cell) const { return Board.At(cell.Column, cell.Row) == 1; }

std::string Game::CellState(GridCell cell) const {
    return CellChecked(cell) ? Translate("Game", "alive") : Translate("Game", "dead");
}

PixelRect Game::CellBounds(GridCell cell) const { return BoardPicture::CellBox(cell); }

std::optional<GridCell> Game::CellAt(TPoint client) const { return BoardPicture::CellAt(client); }

std::optional<GridCell> Game::FocusedCell() const { return cursor_; }

void Game::ToggleCell(GridCell cell) {
    // As a click on the cell would: nothing before a board is laid out.
    if (State.PointsSet != 1 || cell.Column < 0 || cell.Column >= ColCount || cell.Row < 0 || cell.Row >= RowCount) {
        return;
    }
    ToggleAndDraw(cell);
    // A cell the cursor is not on says its new state in words, as a clicked one does.
    if (cursor_ != cell) AnnounceCellState(cell);
}
