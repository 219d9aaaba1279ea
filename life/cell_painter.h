#pragma once

// Draws single cells; the generation rule calls it for every cell it settles.
class CellPainter {
public:
    virtual void DrawLiveCell(int column, int row) = 0;
    virtual void DrawDeadCell(int column, int row) = 0;

protected:
    ~CellPainter() = default;
};
