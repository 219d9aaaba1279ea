// A pattern from a file laid out on the board: what Set points and a click on each of its live
// cells leave, to the pixel, and what a screen reader is told.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "life/pattern.h"

namespace {

// The client point at the middle of a cell.
TPoint Middle(int column, int row) { return {15 + 20 * column + 10, 15 + 20 * row + 10}; }

struct LayoutCase {
    const char* name;
    std::string file;       // the pattern file's text
    std::string announced;  // what the screen reader hears of it, laid out from "pattern.rle"
};

// What a window shows and holds once laid out, and after Start game and a generation or two.
struct Outcome {
    std::string Board;
    int PointsSet = 0, GameStarted = 0, Generation = 0;
    bool Enabled = false;
    int Interval = 0;
    std::string Label;
    std::vector<Pixel> Pixels;
    std::vector<GridCell> Changed;
    std::vector<std::string> Announced;
    std::string PlayedBoard;
    int PlayedGeneration = 0;
    std::vector<Pixel> PlayedPixels;
};

// A window that has lived through `menu_before` and `wait_before`, then laid out with the pattern
// from the file or by Set points and a click on each of its live cells. One window at a time, as
// there is one application.
Outcome LaidOut(const Pattern& pattern, bool from_file, const std::vector<int>& menu_before, std::int64_t wait_before) {
    GameWindow window;
    for (const int entry : menu_before) window.Choose(entry);
    window.Clock().Advance(wait_before);
    window.backend.NoteAccessibility();
    if (from_file) {
        window.GameControl().LayOut(pattern, "pattern.rle");
    } else {
        window.Choose(4);
        const PatternCell origin = CentredOrigin(pattern);
        for (const PatternCell& cell : pattern.Alive) {
            const TPoint at = Middle(origin.Column + cell.Column, origin.Row + cell.Row);
            window.form->MouseDown(TMouseButton::Left, at, false);
            window.form->MouseUp(TMouseButton::Left, at);
        }
    }
    Outcome outcome;
    outcome.Board = BoardText(window.GameControl().Board);
    outcome.PointsSet = window.State().PointsSet;
    outcome.GameStarted = window.State().GameStarted;
    outcome.Generation = window.State().Generation;
    outcome.Enabled = window.form->Timer1.Enabled();
    outcome.Interval = window.form->Timer1.Interval();
    outcome.Label = window.form->Labelpok.Caption();
    outcome.Pixels = window.form->ClientSurface().Pixels();
    outcome.Changed = window.backend.ChangedCells();
    outcome.Announced = window.backend.Announcements();
    window.Choose(1);
    window.Clock().Advance(1500);
    outcome.PlayedBoard = BoardText(window.GameControl().Board);
    outcome.PlayedGeneration = window.State().Generation;
    outcome.PlayedPixels = window.form->ClientSurface().Pixels();
    return outcome;
}

void ExpectSameAsByHand(const LayoutCase& c, const std::vector<int>& menu_before, std::int64_t wait_before) {
    const PatternResult read = ParsePattern(c.file);
    ASSERT_TRUE(read.Read) << DescribeFailure(*read.Failure);
    const Outcome from_file = LaidOut(*read.Read, true, menu_before, wait_before);
    const Outcome by_hand = LaidOut(*read.Read, false, menu_before, wait_before);
    EXPECT_EQ(from_file.Board, by_hand.Board);
    EXPECT_EQ(from_file.PointsSet, by_hand.PointsSet);
    EXPECT_EQ(from_file.GameStarted, by_hand.GameStarted);
    EXPECT_EQ(from_file.Generation, by_hand.Generation);
    EXPECT_EQ(from_file.Enabled, by_hand.Enabled);
    EXPECT_EQ(from_file.Interval, by_hand.Interval);
    EXPECT_EQ(from_file.Label, by_hand.Label);
    EXPECT_TRUE(from_file.Pixels == by_hand.Pixels) << "the board is not drawn as clicks draw it";
    EXPECT_EQ(from_file.Changed, by_hand.Changed);
    EXPECT_EQ(from_file.Announced, std::vector<std::string>{c.announced});
    // And from then on they play the same.
    EXPECT_EQ(from_file.PlayedBoard, by_hand.PlayedBoard);
    EXPECT_EQ(from_file.PlayedGeneration, by_hand.PlayedGeneration);
    EXPECT_TRUE(from_file.PlayedPixels == by_hand.PlayedPixels);
}

const LayoutCase kLayouts[] = {
    {"a glider", "x = 3, y = 3\nbo$2bo$3o!", "Laid out from pattern.rle: 5 cells alive"},
    {"a blinker", "OOO\n", "Laid out from pattern.rle: 3 cells alive"},
    {"one cell", "O\n", "Laid out from pattern.rle: one cell alive"},
    {"no cell", "!Name: nothing\n", "Laid out from pattern.rle: no cell alive"},
    {"the whole board's corners", "x = 32, y = 25\no30bo24$o30bo!", "Laid out from pattern.rle: 4 cells alive"},
};

TEST(PatternLayout, AsSetPointsAndClicksAtStart) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        ExpectSameAsByHand(c, {}, 0);
    }
}

TEST(PatternLayout, AsSetPointsAndClicksOverARunningGame) {
    // Set points, Start game and three generations first: the count and the started game stay.
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        ExpectSameAsByHand(c, {4, 1}, 2000);
    }
}

TEST(PatternLayout, TimerOffAndCountAsAtStart) {
    GameWindow window;
    const PatternResult read = ParsePattern("x = 3, y = 3\nbo$2bo$3o!");
    ASSERT_TRUE(read.Read);
    window.GameControl().LayOut(*read.Read, "glider.rle");
    EXPECT_EQ(window.State().PointsSet, 1);
    EXPECT_EQ(window.State().GameStarted, 0);
    EXPECT_EQ(window.State().Generation, 0);
    EXPECT_FALSE(window.form->Timer1.Enabled());
    EXPECT_EQ(window.form->Labelpok.Caption(), "");
    window.Clock().Advance(5000);
    EXPECT_EQ(window.State().Generation, 0) << "the board played before Start game";
    window.Choose(1);
    window.Clock().Advance(999);
    EXPECT_EQ(window.State().Generation, 0) << "the first generation came before its 1000 ms";
    window.Clock().Advance(1);
    EXPECT_EQ(window.State().Generation, 1);
}

}  // namespace
