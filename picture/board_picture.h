#pragma once

#include <optional>

#include "platform/canvas.h"
#include "platform/geometry.h"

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
    static std::optional<GridCell> CellAt(TPoint client);
    // The client pixels that belong to a cell: from its left and top grid lines to the next ones.
    static constexpr PixelRect CellBox(GridCell cell) {
        return {20 * cell.Column + 15, 20 * cell.Row + 15, 20 * cell.Column + 35, 20 * cell.Row + 35};
    }
    // Where the keyboard cursor's outline goes round a cell: over its grid lines, clear of its disc.
    static constexpr PixelRect CursorBox(GridCell cell) {
        return {20 * cell.Column + 14, 20 * cell.Row + 14, 20 * cell.Column + 36, 20 * cell.Row + 36};
    }
    // The cell that offsets from the board's corner fall in.
    static constexpr GridCell CellFromPointer(int dx, int dy) { return {dx / 20, dy / 20}; }

private:
    void DrawCellDisc(int column, int row);

    TCanvas& canvas_;
};
