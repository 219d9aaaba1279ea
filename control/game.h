#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "control/cell_news.h"
#include "control/live_cells.h"
#include "life/board.h"
#include "life/pattern.h"
#include "picture/board_picture.h"
#include "platform/accessible_grid.h"
#include "platform/geometry.h"

class TApplication;
class TForm;
class TLabel;
class TTimer;

// The state of a game, one per program, all 0 at start.
struct GameState {
    std::uint8_t PointsSet = 0;    // a board has been laid out by Set points
    std::uint8_t GameStarted = 0;  // Start game was chosen after Set points
    std::int32_t Generation = 0;   // generations computed since the program started
};

// The cells a generation settles, drawn on the board picture, and those it changes told to the
// window: the engine knows only its own drawing interface, the picture nothing of the engine.
class CellsOnPicture final : public CellPainter {
public:
    CellsOnPicture(BoardPicture& picture, TForm& form) : picture_(picture), form_(form) {}
    void DrawLiveCell(int column, int row) override { picture_.DrawLiveCell(column, row); }
    void DrawDeadCell(int column, int row) override { picture_.DrawDeadCell(column, row); }
    void CellChanged(int column, int row) override;

    // The cell whose change the next generation notes (the keyboard cursor's), none for none.
    void Watch(std::optional<GridCell> cell) {
        watched_ = cell;
        watched_changed_ = false;
    }
    bool WatchedChanged() const { return watched_changed_; }

private:
    BoardPicture& picture_;
    TForm& form_;
    std::optional<GridCell> watched_;
    bool watched_changed_ = false;
};

// The game's controller: the bodies of the window's menu, timer, click and key handlers. It also
// describes the board to assistive technologies, cell by cell.
class Game final : public AccessibleGrid {
public:
    Game(TApplication& application, TForm& form, TTimer& timer, TLabel& generation_label);

    void N1Click();      // Start game
    void N2Click();      // Pause
    void N3Click();      // Continue life
    void N4Click();      // Set points
    void N6Click();      // Exit game
    void Timer1Timer();  // one generation
    // Lays out the board with a pattern as Set points and then a click on each of its live cells
    // would, its box centred on the board, and tells a screen reader where it came from
    // (`source`, a file's name) and how many cells live.
    void LayOut(const Pattern& pattern, const std::string& source);
    // A click released at this client point toggles the cell under it, and hides the keyboard cursor.
    void FormClick(TPoint release_point);
    // The keyboard cursor, for those who play without a pointer: hidden until the first arrow key,
    // which shows it where it was (at first on the top left cell) without moving it; the arrows
    // move it a cell, round every edge as the board's own edges are joined; Space or Return
    // toggles its cell as a click does; Escape hides it. Only on a board laid out by Set points.
    // For a screen reader, on request: G says the state, the count and how many cells live in
    // one phrase (at any time), R the cursor's row in short (which columns are alive); N moves
    // the cursor to the next live cell in reading order, Shift+N to the one before. Before Set
    // points every key of the board says that there is no board yet, and how to lay one out.
    void FormKeyDown(int key, bool shift = false);
    // The keyboard came to the board from the keyboard (the menu bar left by a key, Tab): the
    // cursor shows where it was, so that the player sees where the keys go.
    void FormKeyboardEnter();
    const std::optional<GridCell>& Cursor() const { return cursor_; }

    // AccessibleGrid: the board.
    std::string Name() const override;
    std::string Description() const override;
    int Columns() const override { return ColCount; }
    int Rows() const override { return RowCount; }
    std::string CellName(GridCell cell) const override;
    bool CellChecked(GridCell cell) const override;
    std::string CellState(GridCell cell) const override;
    PixelRect CellBounds(GridCell cell) const override;
    std::optional<GridCell> CellAt(TPoint client) const override;
    std::optional<GridCell> FocusedCell() const override;
    void ToggleCell(GridCell cell) override;

    // The game's state for a screen reader: not started, running or paused, the count and, on
    // a board laid out, how many cells live, in one short phrase in the player's language
    // ("Running, generation 21, 5 alive").
    std::string StatusPhrase() const;
    // A row in short: how many cells are alive and in which columns, runs of them joined
    // ("Row 3, 4 alive: columns 2 to 4, 10").
    std::string RowSummary(int row) const;

    GameState State;
    LifeBoard Board;

private:
    // Toggles a cell and draws it, as a click on it does.
    void ToggleAndDraw(GridCell cell);
    // Set points without its news: the empty board drawn, every cell dead, the timer stopped.
    void LayOutEmptyBoard();
    void MoveCursor(int columns, int rows);
    // Shows the cursor on the cell, which it says as a move does.
    void MoveCursorTo(GridCell cell);
    void HideCursor();
    // N and Shift+N.
    void FindLiveCell(ReadingOrder order);
    // Says the state and the count, when a command changed the state or on request.
    void AnnounceStatus();
    // Says the cell's new state, as one toggled under the cursor tells it.
    void AnnounceCellState(GridCell cell);
    // What the cursor's cell tells after a generation, paced as speech is.
    void TellCursorCell(bool changed);
    // Says a text to a screen reader as the answer to a key or a command.
    void Say(const std::string& text);
    // The listener has just heard an answer (a key's, a command's): the cursor's cell waits for
    // the voice to say it; a menu command's also holds the cell the keyboard comes back to.
    void AnswerHeard();
    void CommandHeard();

    TApplication& application_;
    TForm& form_;
    TTimer& Timer1;
    TLabel& Labelpok;
    BoardPicture picture_;
    CellsOnPicture cells_on_picture_{picture_, form_};
    std::optional<GridCell> cursor_;
    GridCell cursor_place_{};  // where the cursor shows again when it is hidden
    CellNewsPace cursor_news_;
    SpokenAnswer answer_;  // what the voice is saying in answer to the key or command being handled
};
