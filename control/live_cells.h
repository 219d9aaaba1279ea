#pragma once

#include <optional>

#include "life/board.h"
#include "platform/geometry.h"

// Reading order on the board: row by row from the top, left to right within a row.
enum class ReadingOrder { Forward, Backward };

// The first live cell after `from` in reading order (before it, Backward), round past the last
// cell to the first (the first to the last), `from` itself coming last of all; none on a board
// with no live cell.
std::optional<GridCell> NextLiveCell(const LifeBoard& board, GridCell from, ReadingOrder order);

// How many cells of the board live.
int CountAlive(const LifeBoard& board);
