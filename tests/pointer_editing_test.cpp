// Clicks on the board toggle the cell under the release point.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "reference.h"

namespace {

// Press and release land on the same point, and the press is marked as a single click. Tests that
// need a different release point, another button or a double click call MouseDown and MouseUp
// themselves.
void Click(TForm& form, TPoint point) {
    form.MouseDown(TMouseButton::Left, point, false);
    form.MouseUp(TMouseButton::Left, point);
}

// The only live cell of the board, if exactly one.
std::optional<GridCell> OnlyLiveCell(const LifeBoard& board) {
    // Stays empty only when the board has no live cell, so callers can tell "nothing toggled" from
    // "wrong cells toggled".
    std::optional<GridCell> found;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            if (board.At(c, r) != 1) continue;
            // A second live cell gives a value that matches no real cell. The caller's has_value
            // check then passes, but its comparison with the expected cell fails.
            if (found) return GridCell{-1, -1};
            found = GridCell{c, r};
        }
    }
    return found;
}

// Probes both sides of each border. Cells repeat every 20 pixels and the rows follow the columns'
// rule: x = 34 is still column 0, x = 35 is column 1, and 654 gives (654 - 15) / 20 = 31, the last
// column. The exception is 15, which belongs to no cell, so column 0 and row 0 begin at 16.
TEST(PointerEditing, ClientPointsMapToCells) {
    struct Case {
        int x, y;
        std::optional<GridCell> toggled;
    };
    const Case cases[] = {
        {15, 100, std::nullopt},      {16, 100, GridCell{0, 4}},        {34, 100, GridCell{0, 4}},
        {35, 100, GridCell{1, 4}},        {654, 100, GridCell{31, 4}},      {655, 100, std::nullopt},
        {100, 15, std::nullopt},      {100, 16, GridCell{4, 0}},        {100, 34, GridCell{4, 0}},
        {100, 35, GridCell{4, 1}},        {100, 514, GridCell{4, 24}},      {100, 515, std::nullopt},
        {16, 16, GridCell{0, 0}},         {654, 514, GridCell{31, 24}},     {15, 15, std::nullopt},
        {300, 530, std::nullopt},     {660, 300, std::nullopt},     {676, 544, std::nullopt},
        {0, 0, std::nullopt},         {5, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click at (" << c.x << ", " << c.y << ")");
        // A new window for each point starts from an empty board, so a live cell found afterwards
        // can only come from this click.
        GameWindow window;
        window.Choose(4);
        Click(*window.form, {c.x, c.y});
        const std::optional<GridCell> live = OnlyLiveCell(window.GameControl().Board);
        // Fatal on purpose: past this line an expected cell implies a live one, so both optionals
        // below hold a value.
        ASSERT_EQ(live.has_value(), c.toggled.has_value());
        if (c.toggled) {
            EXPECT_EQ(*live, *c.toggled);
        }
    }
}

// Clicks once before the game starts and once after Choose(1), without the Choose(4) that the
// other tests make first. Neither click may reach the board or the picture.
TEST(PointerEditing, NothingBeforeSetPoints) {
    GameWindow window;
    // Held by value, so later drawing on the surface cannot change the picture compared at the
    // end.
    const std::vector<Pixel> before = window.form->ClientSurface().Pixels();
    Click(*window.form, {25, 25});
    window.Choose(1);
    Click(*window.form, {45, 45});
    EXPECT_EQ(window.GameControl().Board.Cells, CellArray{});
    EXPECT_EQ(window.form->ClientSurface().Pixels(), before);
}

// The cell's 18 x 18 box shows the reference disc in these colours on the white field.
::testing::AssertionResult ShowsDisc(const Surface& picture, int column, int row, TColor pen, TColor brush) {
    const auto disc = reference::LoadTextCases(reference::Path("cell_disc.txt"));
    // Checked before disc[0] is read; an unreadable file yields no cases.
    if (disc.size() != 1) return ::testing::AssertionFailure() << "cannot read cell_disc.txt";
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            // The reference case needs at least 18 rows of 18 characters, as the loops index it
            // directly.
            const char kind = disc[0].Rows[y][x];
            const Pixel want = PixelFromColor(kind == '#' ? pen : kind == 'o' ? brush : clWhite);
            // Turns box coordinates into client ones: column 5 covers x from 20 * 5 + 16 = 116 to
            // 133, so a click at 125 falls near its middle.
            const int px = 20 * column + 16 + x;
            const int py = 20 * row + 16 + y;
            if (picture.At(px, py) != want) {
                return ::testing::AssertionFailure() << "first differing pixel at (" << px << ", " << py << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The picture of a live cell depends on the clicks before it, not only on the board. The first
// click draws with a black pen; killing the cell turns the pen white, and it stays white, so the
// same cell comes back with a white ring.
TEST(PointerEditing, TwoClicksOnOneCellAgainstThePictures) {
    const reference::Picture empty = reference::LoadPpm(reference::Path("empty_board.ppm"));
    GameWindow window;
    window.Choose(4);
    const Surface& picture = window.form->ClientSurface();
    // From dead: a black disc with a black outline, then a white disc with a white ring.
    Click(*window.form, {125, 125});
    EXPECT_TRUE(ShowsDisc(picture, 5, 5, clBlack, clBlack));
    Click(*window.form, {125, 125});
    EXPECT_TRUE(ShowsDisc(picture, 5, 5, clWhite, clWhite));
    // White on white must wipe out every trace of the disc, outline included, leaving the picture
    // of a board never clicked.
    EXPECT_TRUE(reference::SamePixels(empty, picture));

    // From alive: the white disc, then a black disc inside a white ring.
    Click(*window.form, {125, 125});
    EXPECT_EQ(window.GameControl().Board.At(5, 5), 1);
    EXPECT_TRUE(ShowsDisc(picture, 5, 5, clWhite, clBlack));
    Click(*window.form, {125, 125});
    EXPECT_TRUE(reference::SamePixels(empty, picture));
    Click(*window.form, {125, 125});
    EXPECT_TRUE(ShowsDisc(picture, 5, 5, clWhite, clBlack));
    // The last click drew a live cell, yet the pen is still white: only the brush went back to
    // black.
    EXPECT_EQ(window.form->Canvas().Pen.Color, clWhite);
    EXPECT_EQ(window.form->Canvas().Brush.Color, clBlack);
}

TEST(PointerEditing, WhatMakesAClick) {
    struct Step {
        bool press;  // else release
        TPoint at;
        TMouseButton button = TMouseButton::Left;
        // Used by presses only; MouseUp takes no such flag.
        bool double_click = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<GridCell> toggled;
    };
    // The release decides the cell: (105, 65) gives column (105 - 15) / 20 = 4 and row (65 - 15) /
    // 20 = 2. In the double click and two-release cases a second toggle would kill the cell again,
    // so finding it alive shows that exactly one took place.
    const Case cases[] = {
        {"press on one cell, release on another: the release's cell",
         {{true, {25, 25}}, {false, {105, 65}}}, GridCell{4, 2}},
        {"press inside, release outside the client area: nothing", {{true, {25, 25}}, {false, {25, 600}}}, std::nullopt},
        {"press inside, release left of the client area: nothing", {{true, {25, 25}}, {false, {-3, 25}}}, std::nullopt},
        {"a double click: one toggle",
         {{true, {25, 25}}, {false, {25, 25}}, {true, {25, 25}, TMouseButton::Left, true}, {false, {25, 25}}},
         GridCell{0, 0}},
        {"a press on the caption label: nothing", {{true, {230, 525}}, {false, {25, 25}}}, std::nullopt},
        {"a press beside the label, released on the board: the board's cell", {{true, {5, 530}}, {false, {25, 25}}},
         GridCell{0, 0}},
        {"the right button: nothing",
         {{true, {25, 25}, TMouseButton::Right}, {false, {25, 25}, TMouseButton::Right}}, std::nullopt},
        {"a release without a press: nothing", {{false, {25, 25}}}, std::nullopt},
        {"one press, two releases: one toggle", {{true, {25, 25}}, {false, {25, 25}}, {false, {25, 25}}}, GridCell{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWindow window;
        window.Choose(4);
        for (const Step& step : c.steps) {
            if (step.press) {
                window.form->MouseDown(step.button, step.at, step.double_click);
            } else {
                window.form->MouseUp(step.button, step.at);
            }
        }
        const std::optional<GridCell> live = OnlyLiveCell(window.GameControl().Board);
        ASSERT_EQ(live.has_value(), c.toggled.has_value());
        if (c.toggled) {
            EXPECT_EQ(*live, *c.toggled);
        }
    }
}

TEST(PointerEditing, ClicksWhilePausedAndRunningChangeTheNextGeneration) {
    GameWindow window;
    window.Choose(4);
    // Clicks inside the cell's disc: column 10 gives x = 225, within its box of 216 to 233.
    const auto click_cell = [&](int column, int row) { Click(*window.form, {20 * column + 25, 20 * row + 25}); };
    for (const auto& [c, r] : {std::pair{10, 10}, {11, 10}, {12, 10}}) click_cell(c, r);  // a blinker
    window.Choose(1);
    window.Clock().Advance(1000);
    // BoardText gives 33 characters a row, 32 cells and a newline, so row 9 starts at 9 * 33. The
    // horizontal blinker on row 10 has turned vertical in column 11, leaving one live cell on this
    // row.
    EXPECT_EQ(BoardText(window.GameControl().Board).substr(9 * 33, 33), std::string(11, '.') + "O" + std::string(20, '.') + "\n");

    // Running: a fourth cell beside the vertical blinker makes a different next generation.
    click_cell(12, 10);  // (11, 9), (11, 10), (11, 11) and now (12, 10)
    window.Clock().Advance(500);
    const LifeBoard& board = window.GameControl().Board;
    std::string expected;
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < ColCount; ++c) {
            // Worked out by hand from the four cells: all of them survive with two or three
            // neighbours, and (10, 10), (12, 9) and (12, 11) are born with exactly three.
            const bool alive = (c == 10 && r == 10) || (c == 11 && r >= 9 && r <= 11) || (c == 12 && r >= 9 && r <= 11);
            expected += alive ? 'O' : '.';
        }
        expected += '\n';
    }
    EXPECT_EQ(BoardText(board), expected);

    // Paused: the change waits for Continue life, then counts.
    window.Choose(2);
    // A copy, because board is a reference that follows the game. It is taken before the click, so
    // it lacks the cell at (0, 0).
    const CellArray paused = board.Cells;
    click_cell(0, 0);
    // Time enough for four ticks of 500, yet the generation must stay at 2 while the click itself
    // shows on the board at once.
    window.Clock().Advance(2000);
    EXPECT_EQ(window.State().Generation, 2);
    EXPECT_EQ(board.At(0, 0), 1);
    window.Choose(3);
    window.Clock().Advance(500);
    EXPECT_EQ(window.State().Generation, 3);
    EXPECT_EQ(board.At(0, 0), 0);  // alone, it died
    // The old pattern has to move on as well: (11, 10) had six live neighbours and dies of
    // crowding.
    EXPECT_NE(board.Cells, paused);
}

}  // namespace
