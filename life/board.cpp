/*
 * Advances a cellular automaton on a grid whose edges wrap round. StepGeneration copies the cells
 * into the snapshot, then rewrites them in place while neighbours are counted from the snapshot
 * alone, so a cell already settled cannot sway one still to come. The painter is told of each cell
 * as it is settled.
 */
#include "life/board.h"

void LifeBoard::ClearBoard() {
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) Cells[CellIndex(c, r)] = 0;
    }
}

void LifeBoard::ClearSnapshot() {
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) PrevCells[CellIndex(c, r)] = 0;
    }
}

void LifeBoard::ToggleCell(int column, int row) {
    std::uint8_t& cell = At(column, row);
    cell = cell == 0 ? 1 : 0;
}

void LifeBoard::StepGeneration(CellPainter& painter) {
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) PrevCells[CellIndex(c, r)] = Cells[CellIndex(c, r)];
    }
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) StepCell(c, r, painter);
    }
    ClearSnapshot();
}

// Opposite edges are neighbours: for column 31, row 0, right becomes 0 and upper becomes 24. The
// snapshot must be filled first.
int LifeBoard::CountNeighbours(int column, int row) const {
    const int right = column + 1 > ColCount - 1 ? 0 : column + 1;
    const int left = column - 1 < 0 ? ColCount - 1 : column - 1;
    const int lower = row + 1 > RowCount - 1 ? 0 : row + 1;
    const int upper = row - 1 < 0 ? RowCount - 1 : row - 1;
    const auto alive = [this](int c, int r) { return PrevCells[CellIndex(c, r)] == 1 ? 1 : 0; };
    return alive(right, row) + alive(right, lower) + alive(right, upper) + alive(column, lower) +
           alive(column, upper) + alive(left, lower) + alive(left, row) + alive(left, upper);
}

void LifeBoard::StepCell(int column, int row, CellPainter& painter) {
    const int n = CountNeighbours(column, row);
    std::uint8_t& cell = At(column, row);
    const std::uint8_t was = cell;
    if (cell == 1 && (n > 3 || n < 2)) cell = 0;
    // A cell cleared just above had n under 2 or over 3, so it cannot be revived here.
    if (cell == 0 && n == 3) cell = 1;
    if (cell == 1) {
        painter.DrawLiveCell(column, row);
    } else if (cell == 0) {
        painter.DrawDeadCell(column, row);
    }
    if (cell != was) painter.CellChanged(column, row);
}
