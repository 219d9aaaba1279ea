#pragma once

#include <optional>

#include "platform/canvas.h"
#include "platform/geometry.h"

// A cell of the board by its place in the picture: column 0 to 31 left to right, row 0 to 24 top
// to bottom.
struct BoardCell {
    int Column = 0;
    int Row = 0;
    friend bool operator==(const BoardCell&, const BoardCell&) = default;
};

// The board on the window's canvas: a white field with its grid, cells as discs. It is the one
// place that knows where the board lies in the client area.
// Each routine sets only the colours it names; the others stay as the last routine left them.
class BoardPicture {
public:
    explicit BoardPicture(TCanvas& canvas) : canvas_(canvas) {}

    void DrawEmptyBoard();
    void DrawLiveCell(int column, int row);
    void DrawDeadCell(int column, int row);

    // The cell a client point falls in; none off the board. The board's first pixel row and
    // column (its frame's top and left edges) belong to no cell, and its last ones do.
    static std::optional<BoardCell> CellAt(TPoint client);
    // The cell that offsets from the board's corner fall in.
    static constexpr BoardCell CellFromPointer(int dx, int dy) { return {dx / 20, dy / 20}; }

private:
    void DrawCellDisc(int column, int row);

    TCanvas& canvas_;
};
