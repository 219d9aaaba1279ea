#pragma once

#include "picture/cell_painter.h"
#include "platform/canvas.h"

// The board on the window's canvas: a white field with its grid, cells as discs.
// Each routine sets only the colours it names; the others stay as the last routine left them.
class BoardPicture final : public CellPainter {
public:
    explicit BoardPicture(TCanvas& canvas) : canvas_(canvas) {}

    void DrawEmptyBoard();
    void DrawLiveCell(int column, int row) override;
    void DrawDeadCell(int column, int row) override;

private:
    void DrawCellDisc(int column, int row);

    TCanvas& canvas_;
};
