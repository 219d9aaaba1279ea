/*
 * Looks for live cells on the board: the next one from a place, and how many there are.
 */
#include "control/live_cells.h"

std::optional<GridCell> NextLiveCell(const LifeBoard& board, GridCell from, ReadingOrder order) {
    // Places in reading order: row × columns + column.
    const int start = from.Row * ColCount + from.Column;
    // Backward goes CellCount - 1 places on, so the remainder is never negative: from place 0, 799
    // % 800 is 799.
    const int step = order == ReadingOrder::Forward ? 1 : CellCount - 1;
    for (int n = 1; n <= CellCount; ++n) {
        const int place = (start + n * step) % CellCount;
        const int column = place % ColCount;
        const int row = place / ColCount;
        if (board.At(column, row) == 1) return GridCell{column, row};
    }
    return std::nullopt;
}

int CountAlive(const LifeBoard& board) {
    int alive = 0;
    for (const std::uint8_t cell : board.Cells) alive += cell == 1 ? 1 : 0;
    return alive;
}
