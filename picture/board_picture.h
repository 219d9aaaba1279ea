#pragma once

#include "platform/canvas.h"

// The board on the window's canvas: a white field with its grid, cells as discs.
// Each routine sets only the colours it names; the others stay as the last routine left them.
class BoardPicture {
public:
    explicit BoardPicture(TCanvas& canvas) : canvas_(canvas) {}

    void DrawEmptyBoard();
    void DrawLiveCell(int column, int row);
    void DrawDeadCell(int column, int row);

private:
    void DrawCellDisc(int column, int row);

    TCanvas& canvas_;
};
