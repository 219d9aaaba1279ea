// Life found where it moves: N and Shift+N take the cursor to the next and the previous live
// cell in reading order, on the game's board, as a player presses them.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/form.h"

inline void PrintTo(const GridCell& cell, std::ostream* out) { *out << "(" << cell.Column << ", " << cell.Row << ")"; }

namespace {

void Lay(GameWindow& window, const std::vector<GridCell>& alive) {
    window.Choose(4);
    for (const GridCell cell : alive) window.GameControl().ToggleCell(cell);
}

TEST(FindLife, NAndShiftNMoveTheCursorToTheNextAndThePreviousLiveCell) {
    struct Case {
        const char* what;
        std::vector<GridCell> alive;
        std::vector<int> arrows;  // before N: the first shows the cursor on the top left cell, the rest move it
        bool shift;
        std::optional<GridCell> cursor;  // after N
        std::vector<std::string> said;
        int focus_moves;  // after N
    };
    const GridCell top_left{0, 0};
    const Case cases[] = {
        {"the cursor hidden: from where it shows", {{6, 3}}, {}, false, GridCell{6, 3}, {}, 1},
        {"forward, in the row", {{6, 3}, {2, 9}}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, false, GridCell{6, 3}, {}, 1},
        {"forward, in a row below", {{6, 3}, {2, 9}}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, false,
         GridCell{2, 9}, {}, 1},
        {"backward, in a row above", {{6, 3}, {2, 9}}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, true,
         GridCell{6, 3}, {}, 1},
        {"backward round the top", {{6, 3}, {2, 9}}, {VK_DOWN}, true, GridCell{2, 9}, {}, 1},
        {"no live cell: the cursor stays", {}, {VK_DOWN, VK_RIGHT}, false, GridCell{1, 0}, {"No live cell."}, 0},
        {"on the only live cell: it stays, and says so", {{0, 0}}, {VK_DOWN}, false, top_left,
         {"This is the only live cell."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWindow window;
        Lay(window, c.alive);
        for (const int key : c.arrows) window.form->KeyDown(key);
        window.backend.NoteAccessibility();
        window.form->KeyDown(VK_N, c.shift);
        EXPECT_EQ(window.GameControl().Cursor(), c.cursor);
        EXPECT_EQ(window.backend.Announcements(), c.said);
        EXPECT_EQ(window.backend.FocusMoves(), c.focus_moves);  // the cell said as a move says it
        if (c.cursor) {
            EXPECT_TRUE(window.form->FocusOutline().has_value());
        }
    }
}

TEST(FindLife, BeforeSetPointsNSaysThereIsNoBoardAndShowsNoCursor) {
    GameWindow window;
    window.backend.NoteAccessibility();
    window.form->KeyDown(VK_N);
    window.form->KeyDown(VK_N, true);
    EXPECT_FALSE(window.GameControl().Cursor().has_value());
    EXPECT_EQ(window.backend.Announcements(),
              (std::vector<std::string>(2, "No board yet. Set points lays one out.")));
    EXPECT_EQ(window.backend.FocusMoves(), 0);
}

// With N and R a player follows a glider round the whole board: after any generation N finds
// one of its cells, and R on that cell's row tells it alive there.
TEST(FindLife, AfterEveryGenerationOfAGliderNLandsOnOneOfItsCells) {
    GameWindow window;
    Lay(window, {{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}});  // heading down and right
    window.Choose(1);
    const std::int32_t first = window.State().Generation;
    for (int generation = 1; generation <= 4 * 32 * 25 / 8; ++generation) {
        while (window.State().Generation == first + generation - 1) window.Clock().Advance(1);
        SCOPED_TRACE("generation " + std::to_string(window.State().Generation));
        for (const bool shift : {false, true}) {
            window.backend.NoteAccessibility();
            window.form->KeyDown(VK_N, shift);
            const std::optional<GridCell> cursor = window.GameControl().Cursor();
            ASSERT_TRUE(cursor.has_value());
            EXPECT_EQ(window.GameControl().Board.At(cursor->Column, cursor->Row), 1);
            window.form->KeyDown(VK_R);
            const std::vector<std::string>& said = window.backend.Announcements();
            ASSERT_FALSE(said.empty());
            EXPECT_NE(said.back().find(" alive"), std::string::npos) << said.back();
        }
    }
}

}  // namespace
