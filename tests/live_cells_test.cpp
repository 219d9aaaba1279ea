// Finding life on the board: the next live cell in reading order (N, Shift+N) and how many live.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/live_cells.h"

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace,
// beside GridCell. It is inline because other test files define the same function.
inline void PrintTo(const GridCell& cell, std::ostream* out) { *out << "(" << cell.Column << ", " << cell.Row << ")"; }

namespace {

// Sets cells rather than toggling them, so a cell listed twice is still alive.
LifeBoard BoardWith(const std::vector<GridCell>& alive) {
    LifeBoard board;
    for (const GridCell cell : alive) board.At(cell.Column, cell.Row) = 1;
    return board;
}

// Reading order is row * 32 + column: from (5, 5), at 165, the cell (31, 4) at 159 lies behind and
// (0, 6) at 192 ahead. Both directions are asked from the same cell, which need not be alive.
TEST(LiveCells, TheNextLiveCellInReadingOrderWrapsRoundTheBoard) {
    struct Case {
        std::string what;
        std::vector<GridCell> alive;
        GridCell from;
        // Empty only where no cell lives; a lone live cell is its own next one, both ways.
        std::optional<GridCell> forward, backward;
    };
    const Case cases[] = {
        {"no live cell", {}, {5, 5}, std::nullopt, std::nullopt},
        {"right of the cursor in its row", {{9, 5}, {3, 5}}, {5, 5}, GridCell{9, 5}, GridCell{3, 5}},
        // Row by row: a cell further right in the row above comes before one in the row below.
        {"rows before columns", {{31, 4}, {0, 6}}, {5, 5}, GridCell{0, 6}, GridCell{31, 4}},
        {"the next row's first cell", {{0, 6}}, {31, 5}, GridCell{0, 6}, GridCell{0, 6}},
        {"round past the last cell", {{2, 0}, {7, 3}}, {9, 20}, GridCell{2, 0}, GridCell{7, 3}},
        {"from the last cell to the first", {{0, 0}, {30, 24}}, {31, 24}, GridCell{0, 0}, GridCell{30, 24}},
        {"from the first cell to the last", {{31, 24}, {1, 0}}, {0, 0}, GridCell{1, 0}, GridCell{31, 24}},
        {"the cursor's own cell comes last", {{5, 5}}, {5, 5}, GridCell{5, 5}, GridCell{5, 5}},
        {"the cursor's own cell after the others", {{5, 5}, {6, 5}}, {5, 5}, GridCell{6, 5}, GridCell{6, 5}},
        {"a glider's cells in order", {{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}, {2, 1}, GridCell{3, 2}, GridCell{3, 3}},
        {"a full row, from inside it", {{0, 9}, {1, 9}, {2, 9}}, {1, 9}, GridCell{2, 9}, GridCell{0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LifeBoard board = BoardWith(c.alive);
        EXPECT_EQ(NextLiveCell(board, c.from, ReadingOrder::Forward), c.forward);
        EXPECT_EQ(NextLiveCell(board, c.from, ReadingOrder::Backward), c.backward);
    }
}

TEST(LiveCells, NRepeatedVisitsEveryLiveCellOnceAndComesBack) {
    // Must be in reading order and begin with the starting cell below, since the expected visits
    // are built from this list.
    const std::vector<GridCell> alive = {{4, 0}, {31, 0}, {0, 1}, {16, 12}, {17, 12}, {3, 24}, {31, 24}};
    const LifeBoard board = BoardWith(alive);
    for (const ReadingOrder order : {ReadingOrder::Forward, ReadingOrder::Backward}) {
        SCOPED_TRACE(order == ReadingOrder::Forward ? "N" : "Shift+N");
        std::vector<GridCell> visited;
        GridCell at{4, 0};
        for (std::size_t i = 0; i < alive.size(); ++i) {
            // Dereferenced unchecked, which holds as long as the board has a live cell.
            at = *NextLiveCell(board, at, order);
            visited.push_back(at);
        }
        // Forward from the first cell, the visits begin with the second and end back on the first.
        std::vector<GridCell> expected(alive.begin() + 1, alive.end());
        expected.push_back(alive.front());
        if (order == ReadingOrder::Backward) {
            // Backward, the first step wraps to (31, 24), so the visits are the whole list
            // reversed, again ending on (4, 0).
            expected.assign(alive.rbegin(), alive.rend());
        }
        EXPECT_EQ(visited, expected);
    }
}

TEST(LiveCells, CountsTheLiveCells) {
    EXPECT_EQ(CountAlive(BoardWith({})), 0);
    EXPECT_EQ(CountAlive(BoardWith({{0, 0}})), 1);
    // Includes two opposite corners, so a count that missed an edge row or column would fall
    // short.
    EXPECT_EQ(CountAlive(BoardWith({{0, 0}, {31, 24}, {5, 7}})), 3);
    LifeBoard full;
    full.Cells.fill(1);
    EXPECT_EQ(CountAlive(full), CellCount);
}

}  // namespace
