#pragma once

// Draws single cells; the generation rule calls it for every cell it settles, and tells it which
// of them the generation changed.
class CellPainter {
public:
    virtual void DrawLiveCell(int column, int row) = 0;
    virtual void DrawDeadCell(int column, int row) = 0;
    // Called right after the cell is drawn, when its new state is not the one it had.
    virtual void CellChanged(int /*column*/, int /*row*/) {}

protected:
    ~CellPainter() = default;
};
