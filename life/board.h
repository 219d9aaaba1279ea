#pragma once

#include <array>
#include <cstdint>

#include "life/cell_painter.h"

inline constexpr int ColCount = 32;
inline constexpr int RowCount = 25;
inline constexpr int CellCount = ColCount * RowCount;

// Cells as the board stores them: column by column, 1 alive and 0 dead.
using CellArray = std::array<std::uint8_t, CellCount>;

constexpr int CellIndex(int column, int row) { return column * RowCount + row; }

// The board on its torus, and the snapshot a generation reads from. Outside a generation the
// snapshot is all 0.
struct LifeBoard {
    CellArray Cells{};
    CellArray PrevCells{};

    std::uint8_t& At(int column, int row) { return Cells[CellIndex(column, row)]; }
    std::uint8_t At(int column, int row) const { return Cells[CellIndex(column, row)]; }

    void ClearBoard();
    void ClearSnapshot();
    void ToggleCell(int column, int row);

    // One generation by B3/S23, each cell drawn the moment it is settled.
    void StepGeneration(CellPainter& painter);
    void StepCell(int column, int row, CellPainter& painter);
    int CountNeighbours(int column, int row) const;
};
