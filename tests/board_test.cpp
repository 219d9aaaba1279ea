// The generation rule on the joined 32 x 25 board.
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "life/board.h"
#include "platform/geometry.h"

namespace {

// Remembers every drawing call and checks, at the moment of each, what the rule promises.
class RecordingPainter final : public CellPainter {
public:
    // Holds a reference to the board under test, so the checks in Record see the board's state at
    // the moment of a drawing call, not a copy made beforehand. The board must outlive the
    // painter.
    explicit RecordingPainter(const LifeBoard& board) : board_(board) {}
    void DrawLiveCell(int column, int row) override { Record(column, row, true); }
    void DrawDeadCell(int column, int row) override { Record(column, row, false); }
    void CellChanged(int column, int row) override {
        // A change may only follow the drawing of the same cell. The assertion leaves this method
        // before back() is called on an empty vector, which would be undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().cell, (GridCell{column, row})) << "a change told for another cell than the one drawn";
        changed.insert({column, row});
    }

    struct Call {
        GridCell cell;
        bool alive;
    };
    std::vector<Call> calls;
    std::set<std::pair<int, int>> changed;
    CellArray snapshot_seen{};  // PrevCells as it was while the generation ran

private:
    // The cell must already hold its new state when it is drawn, while PrevCells must stay frozen,
    // since later cells still count their neighbours from it. The first call takes the snapshot
    // that the following calls are compared with.
    void Record(int column, int row, bool alive) {
        EXPECT_EQ(board_.At(column, row), alive ? 1 : 0) << "drawn unlike its state: " << column << ", " << row;
        if (calls.empty()) snapshot_seen = board_.PrevCells;
        EXPECT_EQ(board_.PrevCells, snapshot_seen) << "the snapshot changed during the generation";
        calls.push_back({{column, row}, alive});
    }
    const LifeBoard& board_;
};

using CellSet = std::set<std::pair<int, int>>;

LifeBoard BoardWith(const CellSet& live) {
    LifeBoard board;
    for (const auto& [c, r] : live) board.At(c, r) = 1;
    return board;
}

// Counts only the value 1 as alive, as the board's own neighbour count does.
CellSet LiveCells(const LifeBoard& board) {
    CellSet live;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            if (board.At(c, r) == 1) live.insert({c, r});
        }
    }
    return live;
}

// The rule written another way: sets of live cells, neighbours by modular arithmetic.
CellSet ReferenceStep(const CellSet& live) {
    CellSet next;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            int n = 0;
            for (int dc = -1; dc <= 1; ++dc) {
                for (int dr = -1; dr <= 1; ++dr) {
                    // Adding the size before the remainder keeps the dividend from going negative:
                    // column 0 with dc -1 gives (0 - 1 + 32) % 32 = 31. The first condition keeps
                    // a cell from counting itself.
                    if ((dc != 0 || dr != 0) &&
                        live.count({(c + dc + ColCount) % ColCount, (r + dr + RowCount) % RowCount})) {
                        ++n;
                    }
                }
            }
            const bool alive = live.count({c, r}) != 0;
            if (n == 3 || (alive && n == 2)) next.insert({c, r});
        }
    }
    return next;
}

CellSet Shifted(const CellSet& cells, int dc, int dr) {
    CellSet moved;
    // The remainder is taken twice because in C++ it keeps the sign of a negative dividend: column
    // 0 moved by -1 gives -1, then -1 + 32 = 31. Large shifts wrap too: column 29 moved by 800 is
    // 829, which is 29 again.
    for (const auto& [c, r] : cells) moved.insert({((c + dc) % ColCount + ColCount) % ColCount, ((r + dr) % RowCount + RowCount) % RowCount});
    return moved;
}

// For tests that look only at the resulting board. CellChanged is left to the base class's own
// version.
struct NullPainter final : CellPainter {
    void DrawLiveCell(int, int) override {}
    void DrawDeadCell(int, int) override {}
};

// The index is column * 25 + row, so (1, 0) lands at 25, right after (0, 24) at 24, and the last
// cell is 31 * 25 + 24 = 799.
TEST(LifeBoard, StoresCellsColumnByColumn) {
    LifeBoard board;
    board.At(1, 0) = 1;
    board.At(0, 24) = 1;
    EXPECT_EQ(board.Cells[25], 1);
    EXPECT_EQ(board.Cells[24], 1);
    EXPECT_EQ(CellIndex(31, 24), 799);
}

TEST(LifeBoard, SmallPatterns) {
    struct Case {
        const char* name;
        CellSet before;
        CellSet after;
    };
    const Case cases[] = {
        {"empty stays empty", {}, {}},
        {"single cell dies", {{10, 10}}, {}},
        {"block stays", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, {{3, 3}, {4, 3}, {3, 4}, {4, 4}}},
        {"blinker across the left-right seam", {{30, 7}, {31, 7}, {0, 7}}, {{31, 6}, {31, 7}, {31, 8}}},
        {"blinker back across it", {{0, 6}, {0, 7}, {0, 8}}, {{31, 7}, {0, 7}, {1, 7}}},
        {"blinker across the top-bottom seam", {{5, 24}, {5, 0}, {5, 1}}, {{4, 0}, {5, 0}, {6, 0}}},
        {"blinker on row 24", {{11, 24}, {12, 24}, {13, 24}}, {{12, 23}, {12, 24}, {12, 0}}},
        {"block across the corner", {{31, 24}, {0, 24}, {31, 0}, {0, 0}}, {{31, 24}, {0, 24}, {31, 0}, {0, 0}}},
        {"overcrowded centre dies", {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}},
         {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeBoard board = BoardWith(c.before);
        NullPainter painter;
        board.StepGeneration(painter);
        EXPECT_EQ(LiveCells(board), c.after);
        // A generation leaves the snapshot all zero, whatever the board holds afterwards.
        EXPECT_EQ(board.PrevCells, CellArray{});
    }
}

// CountNeighbours reads PrevCells, so the test writes there directly. Setting the neighbours
// singly shows that none is missed or counted twice; setting them together shows that they add up.
TEST(LifeBoard, CornerHasItsEightNeighboursAcrossBothSeams) {
    const CellSet neighbours = {{1, 0}, {1, 1}, {1, 24}, {0, 1}, {0, 24}, {31, 1}, {31, 0}, {31, 24}};
    LifeBoard board;
    for (const auto& [c, r] : neighbours) {
        board.PrevCells = {};
        board.PrevCells[CellIndex(c, r)] = 1;
        EXPECT_EQ(board.CountNeighbours(0, 0), 1) << c << ", " << r;
    }
    board.PrevCells = {};
    for (const auto& [c, r] : neighbours) board.PrevCells[CellIndex(c, r)] = 1;
    EXPECT_EQ(board.CountNeighbours(0, 0), 8);
    // The cell itself, the board and cells two away do not count.
    board.PrevCells = {};
    for (const auto& [c, r] : CellSet{{0, 0}, {2, 0}, {0, 2}, {30, 0}, {0, 23}, {2, 2}, {30, 23}}) {
        board.PrevCells[CellIndex(c, r)] = 1;
    }
    // A full board beside a snapshot with only distant cells and the centre set must still give 0,
    // which proves that Cells is not read.
    board.Cells.fill(1);
    EXPECT_EQ(board.CountNeighbours(0, 0), 0);
    // Only 1 counts as alive.
    board.PrevCells = {};
    board.PrevCells[CellIndex(1, 0)] = 2;
    EXPECT_EQ(board.CountNeighbours(0, 0), 0);
}

TEST(LifeBoard, DrawsEveryCellColumnByColumnRightAfterSettlingIt) {
    // The three cells at (3, 3), (4, 3) and (3, 4) give birth to (4, 4), so the recorder also
    // meets a cell that was dead before and must already be alive when drawn.
    LifeBoard board = BoardWith({{30, 7}, {31, 7}, {0, 7}, {10, 10}, {3, 3}, {4, 3}, {3, 4}});
    const CellArray before = board.Cells;
    RecordingPainter painter(board);
    board.StepGeneration(painter);
    ASSERT_EQ(painter.calls.size(), 800u);
    for (int i = 0; i < CellCount; ++i) {
        // Rows run fastest: call 24 is (0, 24), call 25 is (1, 0) and call 26 is (1, 1).
        const GridCell expected{i / RowCount, i % RowCount};
        EXPECT_EQ(painter.calls[i].cell, expected) << "call " << i;
    }
    EXPECT_EQ(painter.snapshot_seen, before);
    EXPECT_EQ(board.PrevCells, CellArray{});
}

TEST(LifeBoard, TellsExactlyTheCellsAGenerationChanged) {
    // Births, deaths across both seams, and cells that stay as they are.
    const CellSet start = {{30, 7}, {31, 7}, {0, 7}, {10, 10}, {3, 3}, {4, 3}, {3, 4}, {4, 4}, {5, 24}, {5, 0}, {5, 1}};
    LifeBoard board = BoardWith(start);
    RecordingPainter painter(board);
    board.StepGeneration(painter);
    // Collects the symmetric difference of the two generations, deaths in the first loop and
    // births in the second. Among the births is (4, 2), which touches the vertical blinker at (5,
    // 1) and the block at (3, 3) and (4, 3).
    CellSet differ;
    const CellSet after = LiveCells(board);
    for (const auto& cell : start) {
        if (!after.count(cell)) differ.insert(cell);
    }
    for (const auto& cell : after) {
        if (!start.count(cell)) differ.insert(cell);
    }
    // Without this, a start that never changes would let the comparison pass with two empty sets.
    ASSERT_FALSE(differ.empty());
    EXPECT_EQ(painter.changed, differ);
}

// Drawing does not depend on change: dead cells that stay dead are still drawn.
TEST(LifeBoard, EmptyBoardDrawsEightHundredDeadCells) {
    LifeBoard board;
    RecordingPainter painter(board);
    board.StepGeneration(painter);
    ASSERT_EQ(painter.calls.size(), 800u);
    for (const auto& call : painter.calls) EXPECT_FALSE(call.alive);
}

TEST(LifeBoard, ToggleCell) {
    LifeBoard board;
    board.ToggleCell(31, 24);
    EXPECT_EQ(board.At(31, 24), 1);
    board.ToggleCell(31, 24);
    EXPECT_EQ(board.At(31, 24), 0);
    board.At(2, 2) = 7;  // never stored by the game; anything but 0 becomes 0
    board.ToggleCell(2, 2);
    EXPECT_EQ(board.At(2, 2), 0);
}

TEST(LifeBoard, ClearBoardAndSnapshot) {
    LifeBoard board;
    board.Cells.fill(1);
    board.PrevCells.fill(1);
    board.ClearBoard();
    EXPECT_EQ(board.Cells, CellArray{});
    // Clearing the board must leave the snapshot full of ones; the two arrays are cleared
    // separately.
    EXPECT_EQ(board.PrevCells, []{ CellArray all; all.fill(1); return all; }());
    board.ClearSnapshot();
    EXPECT_EQ(board.PrevCells, CellArray{});
}

// A glider moves one cell diagonally every 4 generations; on this torus it comes back
// across both seams and is home again after 4 x 800 generations.
TEST(LifeBoard, GliderCrossesBothSeamsAndComesHome) {
    const CellSet glider = {{29, 21}, {30, 22}, {28, 23}, {29, 23}, {30, 23}};  // heading down and right
    LifeBoard board = BoardWith(glider);
    NullPainter painter;
    for (int generation = 1; generation <= 3200; ++generation) {
        board.StepGeneration(painter);
        // The glider has its original shape only after a multiple of four generations, so the ones
        // between cannot be compared with a shifted copy.
        if (generation % 4 == 0) {
            const int moved = generation / 4;
            ASSERT_EQ(LiveCells(board), Shifted(glider, moved, moved)) << "generation " << generation;
        }
    }
    // Home needs a shift divisible by both 32 and 25, and the smallest is 800. After a shift of 32
    // the columns match again, but the rows are still 7 off.
    EXPECT_EQ(LiveCells(board), glider);
}

// Long runs against the rule computed the other way.
TEST(LifeBoard, LongRunsMatchAnIndependentStepper) {
    struct Run {
        const char* name;
        CellSet start;
        int generations;
    };
    const Run runs[] = {
        {"R-pentomino", {{16, 11}, {17, 11}, {15, 12}, {16, 12}, {16, 13}}, 600},
        {"R-pentomino on the seams", {{0, 0}, {1, 0}, {31, 1}, {0, 1}, {0, 2}}, 300},
        {"acorn", {{10, 10}, {12, 11}, {9, 12}, {10, 12}, {13, 12}, {14, 12}, {15, 12}}, 400},
        {"diehard", {{20, 5}, {14, 6}, {15, 6}, {15, 7}, {19, 7}, {20, 7}, {21, 7}}, 200},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        LifeBoard board = BoardWith(run.start);
        CellSet expected = run.start;
        NullPainter painter;
        for (int generation = 1; generation <= run.generations; ++generation) {
            board.StepGeneration(painter);
            // The reference advances from its own last result, never from the board, so a wrong
            // step cannot carry over into the expectation and shows at the generation where it
            // happens.
            expected = ReferenceStep(expected);
            ASSERT_EQ(LiveCells(board), expected) << "generation " << generation;
        }
    }
}

}  // namespace
