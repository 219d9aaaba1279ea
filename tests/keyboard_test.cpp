// The board from the keyboard: a cursor the arrows move, Space or Return toggling its cell.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"

// Cells in failure messages as (column, row).
inline void PrintTo(const GridCell& cell, std::ostream* out) { *out << "(" << cell.Column << ", " << cell.Row << ")"; }

namespace {

// Presses the keys in order and leaves the clock alone, so a running game computes no generation
// between two keys of one call.
void Keys(GameWindow& window, const std::vector<int>& keys) {
    for (const int key : keys) window.form->KeyDown(key);
}

// A click is the press and the release at one point, both in client coordinates.
void Click(TForm& form, TPoint point) {
    form.MouseDown(TMouseButton::Left, point, false);
    form.MouseUp(TMouseButton::Left, point);
}

// Lists the live cells column by column, rows ascending within a column. Vectors compare in order,
// so expected lists must be written that way: the row laid across the seam reads {0, 7}, {30, 7},
// {31, 7}, not left to right from column 30.
std::vector<GridCell> LiveCells(const LifeBoard& board) {
    std::vector<GridCell> live;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            if (board.At(c, r) == 1) live.push_back({c, r});
        }
    }
    return live;
}

// The first arrow only shows the cursor, so each key list holds one arrow more than the moves it
// makes: of two VK_LEFT the first shows (0, 0) and the second wraps to column 31. Every case gets
// a window of its own, so no cursor position carries over.
TEST(Keyboard, ArrowsMoveTheCursorRoundEveryEdge) {
    struct Case {
        std::string what;
        std::vector<int> keys;
        // Empty where the cursor must be hidden.
        std::optional<GridCell> cursor;
    };
    const Case cases[] = {
        {"no key: hidden", {}, std::nullopt},
        {"the first arrow shows it where it is", {VK_RIGHT}, GridCell{0, 0}},
        {"the first arrow of any direction", {VK_UP}, GridCell{0, 0}},
        {"then it moves", {VK_RIGHT, VK_RIGHT, VK_DOWN}, GridCell{1, 1}},
        {"left of the first column: the last", {VK_LEFT, VK_LEFT}, GridCell{31, 0}},
        {"above the first row: the last", {VK_UP, VK_UP}, GridCell{0, 24}},
        {"right of the last column: the first", {VK_LEFT, VK_LEFT, VK_RIGHT}, GridCell{0, 0}},
        {"below the last row: the first", {VK_UP, VK_UP, VK_DOWN}, GridCell{0, 0}},
        {"Escape hides it", {VK_DOWN, VK_DOWN, VK_ESCAPE}, std::nullopt},
        {"and the next arrow shows it where it was", {VK_DOWN, VK_DOWN, VK_ESCAPE, VK_RIGHT}, GridCell{0, 1}},
        {"other keys do nothing", {VK_DOWN, 'A', VK_DOWN}, GridCell{0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWindow window;
        window.Choose(4);
        Keys(window, c.keys);
        const Game& game = window.GameControl();
        // ASSERT, because the checks below dereference both optionals; a mismatch ends the whole
        // test and the later cases do not run.
        ASSERT_EQ(game.Cursor().has_value(), c.cursor.has_value());
        ASSERT_EQ(window.form->FocusOutline().has_value(), c.cursor.has_value());
        if (!c.cursor) continue;
        EXPECT_EQ(*game.Cursor(), *c.cursor);
        EXPECT_EQ(*window.form->FocusOutline(), BoardPicture::CursorBox(*c.cursor));
        EXPECT_EQ(game.FocusedCell(), (GridCell{c.cursor->Column, c.cursor->Row}));
    }
}

// Plays one set of toggles through the keys in a first window and through clicks in a second, then
// compares boards and pixels. The toggles must come in the same order in both, as the discs'
// outlines depend on it.
TEST(Keyboard, SpaceAndReturnToggleAsAClickDoes) {
    // The same cells toggled by keys and by clicks leave the same board and the same pixels,
    // outlines of the discs included (they depend on what was drawn before).
    std::vector<GridCell> live_by_keys;
    std::vector<Pixel> pixels_by_keys;
    {
        GameWindow window;
        window.Choose(4);
        // Down shows (0, 0), then the cursor goes to (1, 1), toggled once, and (2, 1), toggled
        // three times and so left alive. Three times left passes (1, 1) and (0, 1) and wraps to
        // (31, 1), toggled once. Escape hides the cursor before the pixels are taken.
        Keys(window, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_SPACE, VK_RIGHT, VK_RETURN, VK_RETURN, VK_RETURN, VK_LEFT, VK_LEFT,
                      VK_LEFT, VK_SPACE, VK_ESCAPE});
        live_by_keys = LiveCells(window.GameControl().Board);
        pixels_by_keys = window.form->ClientSurface().Pixels();
    }
    GameWindow window;
    window.Choose(4);
    // Column c has its middle at x = 20 * c + 25, and rows likewise, so x of 45, 65 and 645 hits
    // columns 1, 2 and 31 in row 1. The point given three times matches the three Returns.
    for (const TPoint point : {TPoint{45, 45}, TPoint{65, 45}, TPoint{65, 45}, TPoint{65, 45}, TPoint{645, 45}}) {
        Click(*window.form, point);
    }
    // The literal list keeps the comparison below from passing on two boards that are both empty.
    EXPECT_EQ(live_by_keys, (std::vector<GridCell>{{1, 1}, {2, 1}, {31, 1}}));
    EXPECT_EQ(live_by_keys, LiveCells(window.GameControl().Board));
    EXPECT_TRUE(pixels_by_keys == window.form->ClientSurface().Pixels());
}

TEST(Keyboard, TheCursorIsNoPartOfThePicture) {
    GameWindow window;
    window.Choose(4);
    // Taken after Set points, which draws the board, so that only the two arrows lie between the
    // compared pictures: one shows the cursor, the other moves it.
    const std::vector<Pixel> empty = window.form->ClientSurface().Pixels();
    Keys(window, {VK_RIGHT, VK_RIGHT});
    EXPECT_TRUE(window.form->ClientSurface().Pixels() == empty);
}

// Entry 4 is deliberately not chosen here: until it is, arrows show no cursor, Space and Return
// toggle nothing and the picture stays as it was.
TEST(Keyboard, NothingBeforeSetPoints) {
    GameWindow window;
    const std::vector<Pixel> before = window.form->ClientSurface().Pixels();
    Keys(window, {VK_RIGHT, VK_SPACE, VK_RETURN});
    EXPECT_FALSE(window.GameControl().Cursor().has_value());
    EXPECT_FALSE(window.form->FocusOutline().has_value());
    EXPECT_TRUE(LiveCells(window.GameControl().Board).empty());
    EXPECT_TRUE(window.form->ClientSurface().Pixels() == before);
}

// The arrows leave the cursor on (1, 0) while the click falls on (4, 4), as (105 - 25) / 20 = 4.
// One live cell at (4, 4) shows that the click took its cell from the point and not from the
// cursor.
TEST(Keyboard, AClickHidesTheCursorAndTogglesItsOwnCell) {
    GameWindow window;
    window.Choose(4);
    Keys(window, {VK_RIGHT, VK_RIGHT});
    Click(*window.form, {105, 105});
    EXPECT_FALSE(window.GameControl().Cursor().has_value());
    EXPECT_FALSE(window.form->FocusOutline().has_value());
    EXPECT_EQ(LiveCells(window.GameControl().Board), (std::vector<GridCell>{{4, 4}}));
}

TEST(Keyboard, ARowLaidAcrossTheSeamTurnsIntoAColumn) {
    GameWindow window;
    window.Choose(4);
    // From (0, 7): left twice to 30, lay three cells to the right, across the seam.
    Keys(window, {VK_DOWN});
    // The arrow above only showed the cursor on row 0, so seven more reach row 7.
    for (int i = 0; i < 7; ++i) Keys(window, {VK_DOWN});
    Keys(window, {VK_LEFT, VK_LEFT, VK_SPACE, VK_RIGHT, VK_SPACE, VK_RIGHT, VK_SPACE});
    EXPECT_EQ(LiveCells(window.GameControl().Board), (std::vector<GridCell>{{0, 7}, {30, 7}, {31, 7}}));
    window.Choose(1);
    // Long enough for one generation; a second would turn the column back into the row. (31, 7)
    // lives on with two neighbours, and the cells above and below it are born with three, which
    // they have only if column 0 adjoins column 31.
    window.Clock().Advance(1000);
    EXPECT_EQ(LiveCells(window.GameControl().Board), (std::vector<GridCell>{{31, 6}, {31, 7}, {31, 8}}));
}

TEST(Accessibility, TheWindowHearsOfEveryCellThatChangesAndOfNoOther) {
    GameWindow window;
    // Starts the record afresh, so each group of checks sees only what happened since the latest
    // such call.
    window.backend.NoteAccessibility();
    window.Choose(4);
    Keys(window, {VK_RIGHT, VK_SPACE, VK_DOWN, VK_SPACE, VK_DOWN, VK_SPACE});  // a column at (0, 0..2)
    EXPECT_EQ(window.backend.ChangedCells(), (std::vector<GridCell>{{0, 0}, {0, 1}, {0, 2}}));
    // Showing the cursor counts as one move and each Down as another; Space moves nothing.
    EXPECT_EQ(window.backend.FocusMoves(), 3);

    window.backend.NoteAccessibility();
    window.Choose(1);
    window.Clock().Advance(1000);  // the column turns into a row across the seam
    // The middle cell (0, 1) stays alive and so is not reported: two cells died and two were born.
    EXPECT_EQ(window.backend.ChangedCells(), (std::vector<GridCell>{{0, 0}, {0, 2}, {1, 1}, {31, 1}}));

    window.backend.NoteAccessibility();
    window.Choose(4);  // the new board: the row's three cells die
    EXPECT_EQ(window.backend.ChangedCells(), (std::vector<GridCell>{{0, 1}, {1, 1}, {31, 1}}));

    window.backend.NoteAccessibility();
    Keys(window, {VK_ESCAPE});
    Click(*window.form, {25, 25});
    EXPECT_EQ(window.backend.ChangedCells(), (std::vector<GridCell>{{0, 0}}));
    EXPECT_EQ(window.backend.FocusMoves(), 1);  // hidden by Escape; the click found it hidden
}

TEST(Accessibility, TheBoardDescribesItsCells) {
    GameWindow window;
    const Game& game = window.GameControl();
    EXPECT_EQ(window.form->Grid, &window.GameControl());
    EXPECT_EQ(game.Columns(), 32);
    EXPECT_EQ(game.Rows(), 25);
    // A GridCell is column first and counts from 0; the spoken name is row first and counts from
    // 1.
    EXPECT_EQ(game.CellName({4, 0}), "Row 1, column 5");  // in English where no translation is had
    EXPECT_EQ(game.CellName({31, 24}), "Row 25, column 32");
    // The box of a cell is the area a click on it is taken in.
    for (const GridCell cell : {GridCell{0, 0}, GridCell{7, 3}, GridCell{31, 24}}) {
        const PixelRect box = game.CellBounds(cell);
        SCOPED_TRACE(::testing::Message() << "cell " << cell.Column << ", " << cell.Row);
        for (const TPoint inside : {TPoint{box.Left + 1, box.Top + 1}, TPoint{box.Right - 1, box.Bottom - 1}}) {
            const std::optional<GridCell> hit = BoardPicture::CellAt(inside);
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(*hit, (GridCell{cell.Column, cell.Row}));
        }
        // Right and Bottom lie outside the box. Comparing optionals lets the point hit another
        // cell or none, as it may beyond the last cell.
        EXPECT_NE(BoardPicture::CellAt({box.Right, box.Bottom}), (std::optional<GridCell>{{cell.Column, cell.Row}}));
    }
    // Its action toggles, as a click does, and only once a board is laid out.
    window.GameControl().ToggleCell({3, 3});
    EXPECT_FALSE(game.CellChecked({3, 3}));
    window.Choose(4);
    window.GameControl().ToggleCell({3, 3});
    EXPECT_TRUE(game.CellChecked({3, 3}));
    EXPECT_EQ(window.form->ClientSurface().At(20 * 3 + 25, 20 * 3 + 25), PixelFromColor(clBlack));
}

}  // namespace
