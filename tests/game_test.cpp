// The game's commands and its timeline on the virtual clock.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "reference.h"

namespace {

struct Step {
    std::int64_t at;     // ms after the window was created
    const char* action;  // "N1" ... "N6", "fail", "ok"
};

struct Tick {
    std::int64_t at;
    std::string label;
    friend bool operator==(const Tick&, const Tick&) = default;
};

std::ostream& operator<<(std::ostream& out, const Tick& tick) {
    return out << "{" << tick.at << " ms, \"" << tick.label << "\"}";
}

// Plays the steps and returns every generation with the time it came and the label after it.
std::vector<Tick> Play(GameWindow& window, const std::vector<Step>& steps, std::int64_t until) {
    std::vector<Tick> ticks;
    std::size_t next = 0;
    std::int32_t seen = window.State().Generation;
    for (std::int64_t now = 0; now <= until; ++now) {
        // One millisecond at a time, so that now is the clock's own time and a generation is noted
        // at the very millisecond it came. The first pass does not advance, which lets steps at 0
        // run as soon as the window exists.
        if (now > 0) window.Clock().Advance(1);
        if (window.State().Generation != seen) {
            seen = window.State().Generation;
            ticks.push_back({now, window.form->Labelpok.Caption()});
        }
        // Steps run after the clock has reached their millisecond, so a tick due at the same time
        // comes first. Several steps at one time run in the order listed.
        for (; next < steps.size() && steps[next].at == now; ++next) {
            const std::string action = steps[next].action;
            // The two words switch the refusal of timers; otherwise the digit picks the entry, as
            // '4' - '0' gives 4 for "N4".
            if (action == "fail") window.Clock().SetRefusing(true);
            else if (action == "ok") window.Clock().SetRefusing(false);
            else window.Choose(action[1] - '0');
        }
    }
    // A step later than until, or listed out of order of time, is never played and holds up those
    // after it; this check makes that a failure.
    EXPECT_EQ(next, steps.size()) << "steps after the end of the run";
    return ticks;
}

// Expected ticks 500 ms apart with labels counting up: Every500(1000, 1, 3) gives 1000 "1", 1500
// "2" and 2000 "3".
std::vector<Tick> Every500(std::int64_t first, int first_label, int count) {
    std::vector<Tick> ticks;
    for (int i = 0; i < count; ++i) ticks.push_back({first + 500 * i, std::to_string(first_label + i)});
    return ticks;
}

TEST(GameTimeline, AsTheCommandsSay) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::int64_t until;
        std::vector<Tick> expected;
    };
    // The interval is 1000 ms until the first generation and 500 ms after it. In the case with
    // Start game before Set points, the timer enabled at 2600 ticks idly at 3600 and 4600; Start
    // game at 4700 leaves it alone, and the first generation comes at 5600.
    const Case cases[] = {
        {"Set points, Start game: 1000 ms, then every 500", {{0, "N4"}, {0, "N1"}}, 2000, Every500(1000, 1, 3)},
        {"Start game later: one full interval after it", {{2345, "N4"}, {2700, "N1"}}, 4200, Every500(3700, 1, 2)},
        {"Continue life first: Start game does not restart the timer",
         {{0, "N4"}, {100, "N3"}, {700, "N1"}},
         1600,
         Every500(1100, 1, 2)},
        {"Pause and Continue life resume at 500 ms, the count going on",
         {{0, "N4"}, {0, "N1"}, {1700, "N2"}, {2600, "N3"}},
         3600,
         {{1000, "1"}, {1500, "2"}, {3100, "3"}, {3600, "4"}}},
        {"Pause holds the timer: nothing while paused", {{0, "N4"}, {0, "N1"}, {1200, "N2"}}, 5000, {{1000, "1"}}},
        {"Set points while running, Continue life alone runs the new board",
         {{0, "N4"}, {0, "N1"}, {1600, "N4"}, {2000, "N3"}},
         3000,
         {{1000, "1"}, {1500, "2"}, {2500, "3"}, {3000, "4"}}},
        {"Set points while running: the count goes on, 58 after 57",
         {{0, "N4"}, {0, "N1"}, {29100, "N4"}, {30000, "N1"}},
         30500,
         [] {
             // The 57th label falls at 1000 + 500 * 56 = 29000, before Set points at 29100. Start
             // game at 30000 then brings the next one after a single interval of 500 ms, at 30500.
             auto ticks = Every500(1000, 1, 57);
             ticks.push_back({30500, "58"});
             return ticks;
         }()},
        {"Start game before Set points does not start the game",
         {{0, "N1"}, {2500, "N4"}, {2600, "N3"}, {4700, "N1"}},
         5600,
         {{5600, "1"}}},
        {"Ticks before Set points do nothing", {{0, "N3"}, {0, "N1"}}, 5000, {}},
        {"Settings changes nothing", {{0, "N4"}, {0, "N1"}, {700, "N5"}, {1200, "N5"}}, 2000, Every500(1000, 1, 3)},
        {"Start game twice does not restart the timer", {{0, "N4"}, {0, "N1"}, {1200, "N1"}, {1300, "N3"}}, 2000,
         Every500(1000, 1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case: the counter and the interval outlast Set points, so a shared
        // one would carry them over.
        GameWindow window;
        EXPECT_EQ(Play(window, c.steps, c.until), c.expected);
    }
}

TEST(GameCommands, SetPointsLaysOutAnEmptyBoardAndStopsTheTimer) {
    GameWindow window;
    // The timer runs from creation and would tick at 1000. Set points at 900 stops it and Start
    // game begins a full interval, so the next 1000 ms end on the first generation at 1900.
    window.Clock().Advance(900);
    window.Choose(4);
    window.Choose(1);
    window.Clock().Advance(1000);
    window.GameControl().Board.At(4, 4) = 1;
    window.Choose(4);
    EXPECT_TRUE(reference::SamePixels(reference::LoadPpm(reference::Path("empty_board.ppm")), window.form->ClientSurface()));
    EXPECT_EQ(window.GameControl().Board.Cells, CellArray{});
    EXPECT_EQ(window.GameControl().Board.PrevCells, CellArray{});
    EXPECT_EQ(window.State().PointsSet, 1);
    // Set points clears the board and the label but keeps the started flag, the counter and the
    // 500 ms interval.
    EXPECT_EQ(window.State().GameStarted, 1);
    EXPECT_EQ(window.State().Generation, 1);
    EXPECT_EQ(window.form->Labelpok.Caption(), "");
    EXPECT_FALSE(window.form->Timer1.Enabled());
    EXPECT_FALSE(window.form->Timer1.Running());
    EXPECT_EQ(window.form->Timer1.Interval(), 500);
}

TEST(GameCommands, AGenerationRunsOnTheBoardAndIsDrawn) {
    GameWindow window;
    window.Choose(4);
    LifeBoard& board = window.GameControl().Board;
    // A row of three across the seam between columns 31 and 0. It becomes a column at 31, rows 6
    // to 8, only if neighbours are counted round the edge.
    for (const GridCell cell : {GridCell{30, 7}, GridCell{31, 7}, GridCell{0, 7}}) board.At(cell.Column, cell.Row) = 1;
    window.Choose(1);
    window.Clock().Advance(1000);
    EXPECT_EQ(BoardText(board), [] {
        std::string text;
        for (int r = 0; r < RowCount; ++r) text += std::string(31, '.') + (r >= 6 && r <= 8 ? "O\n" : ".\n");
        return text;
    }());
    // The live discs are drawn after dead ones: black inside a white ring.
    const Surface& picture = window.form->ClientSurface();
    // Cells are 20 pixels apart from 15, so + 25 is the middle of a cell and + 16 the left edge of
    // its disc: 645 and 636 for column 31. The cell in column 30 has died, so its middle is white.
    EXPECT_EQ(picture.At(20 * 31 + 25, 20 * 7 + 25), PixelFromColor(clBlack));
    EXPECT_EQ(picture.At(20 * 31 + 16, 20 * 7 + 25), PixelFromColor(clWhite));
    EXPECT_EQ(picture.At(20 * 30 + 25, 20 * 7 + 25), PixelFromColor(clWhite));
    EXPECT_EQ(window.form->Labelpok.Caption(), "1");
}

TEST(GameCommands, ExitGameEndsTheProgram) {
    GameWindow window;
    window.Choose(4);
    window.Choose(1);
    window.Choose(6);
    EXPECT_TRUE(window.application.Terminated());
    EXPECT_EQ(window.backend.QuitRequests(), 1);
}

TEST(GameCommands, TheCounterIsThirtyTwoBitsAndWraps) {
    GameWindow window;
    window.Choose(4);
    window.Choose(1);
    // One generation from the top of the range. The expected value is written as a difference
    // because 2147483648 does not fit in an int.
    window.GameControl().State.Generation = 2147483647;
    window.Clock().Advance(1000);
    EXPECT_EQ(window.State().Generation, -2147483647 - 1);
    EXPECT_EQ(window.form->Labelpok.Caption(), "-2147483648");
}

TEST(TimerFailure, StartGameShowsTheErrorAndLeavesTheGameUnstarted) {
    GameWindow window;
    window.Choose(4);
    // Set points has disabled the timer, so Start game has to ask for a new one and meets the
    // refusal.
    window.Clock().SetRefusing(true);
    window.Choose(1);
    ASSERT_EQ(window.backend.ErrorBoxes().size(), 1u);
    EXPECT_EQ(window.backend.ErrorBoxes()[0], (HeadlessBackend::ErrorBox{"life", "Not enough timers available."}));
    EXPECT_EQ(window.State().GameStarted, 0);
    EXPECT_TRUE(window.form->Timer1.Enabled());
    EXPECT_FALSE(window.form->Timer1.Running());

    // The timer counts as enabled: Start game and Continue life do not try again.
    window.Clock().SetRefusing(false);
    window.Choose(3);
    // Start game asks for no change of the timer here, so nothing fails and the game counts as
    // started, though no tick can come.
    window.Choose(1);
    EXPECT_EQ(window.State().GameStarted, 1);
    EXPECT_FALSE(window.form->Timer1.Running());
    window.Clock().Advance(5000);
    EXPECT_EQ(window.State().Generation, 0);
    EXPECT_EQ(window.backend.ErrorBoxes().size(), 1u);

    // Pause, then Continue life tries again.
    window.Choose(2);
    window.Choose(3);
    EXPECT_TRUE(window.form->Timer1.Running());
    window.Clock().Advance(1000);
    EXPECT_EQ(window.State().Generation, 1);
}

TEST(TimerFailure, SetPointsThenStartGameTriesAgain) {
    GameWindow window;
    window.Choose(4);
    window.Clock().SetRefusing(true);
    // Continue life fails here and leaves the timer counted as enabled. Set points disables it,
    // which makes the enabling by Start game a change again.
    window.Choose(3);
    EXPECT_EQ(window.backend.ErrorBoxes().size(), 1u);
    window.Clock().SetRefusing(false);
    window.Choose(4);
    window.Choose(1);
    EXPECT_EQ(window.State().GameStarted, 1);
    EXPECT_TRUE(window.form->Timer1.Running());
}

TEST(TimerFailure, TheFirstTickCannotRestartTheTimer) {
    GameWindow window;
    window.Choose(4);
    window.Choose(1);
    // The tick due at 1000 is already armed when the refusal begins at 500, so it still comes;
    // only the change from 1000 to 500 ms needs a new timer.
    window.Clock().Advance(500);
    window.Clock().SetRefusing(true);
    window.Clock().Advance(500);  // the generation runs, then the new interval finds no timer
    EXPECT_EQ(window.State().Generation, 1);
    EXPECT_EQ(window.form->Labelpok.Caption(), "1");
    ASSERT_EQ(window.backend.ErrorBoxes().size(), 1u);
    EXPECT_EQ(window.backend.ErrorBoxes()[0].Text, "Not enough timers available.");
    EXPECT_EQ(window.form->Timer1.Interval(), 500);
    EXPECT_FALSE(window.form->Timer1.Running());
    window.Clock().SetRefusing(false);
    window.Clock().Advance(3000);
    EXPECT_EQ(window.State().Generation, 1);
    window.Choose(2);
    window.Choose(3);
    window.Clock().Advance(500);
    EXPECT_EQ(window.State().Generation, 2);
}

TEST(TimerFailure, NoTimerWhenTheWindowIsCreated) {
    GameWindow window(GameWindow::Timers::Refused);
    // The window is made all the same; the box waits until it is on the screen.
    ASSERT_NE(window.form, nullptr);
    EXPECT_TRUE(window.backend.ErrorBoxes().empty());
    EXPECT_TRUE(window.form->Timer1.Enabled());
    EXPECT_FALSE(window.form->Timer1.Running());
    window.application.Run();
    const std::vector<HeadlessBackend::ErrorBox> no_timers{{"life", "Not enough timers available."}};
    EXPECT_EQ(window.backend.ErrorBoxes(), no_timers);

    // It plays: Set points and clicks work, and the timer, counted enabled, is tried again once
    // disabled and enabled anew, here by Set points and Start game.
    window.Choose(4);
    // The point (105, 105) lies in cell (4, 4), as (105 - 15) / 20 = 4.
    window.form->FormClick({20 * 4 + 25, 20 * 4 + 25});
    EXPECT_EQ(window.GameControl().Board.At(4, 4), 1);
    window.Choose(1);
    EXPECT_TRUE(window.form->Timer1.Running());
    window.Clock().Advance(1000);
    EXPECT_EQ(window.State().Generation, 1);
    EXPECT_EQ(window.backend.ErrorBoxes(), no_timers);
}

TEST(TimerFailure, NoTimerWhenTheWindowIsCreatedNorLater) {
    GameWindow window(GameWindow::Timers::Refused);
    window.application.Run();
    // The fixture allows timers again once the window exists, so the refusal has to be renewed.
    window.Clock().SetRefusing(true);
    window.Choose(1);  // counted enabled already: nothing is tried, nothing is said
    EXPECT_EQ(window.backend.ErrorBoxes().size(), 1u);
    window.Choose(2);
    window.Choose(3);  // Pause, then Continue life tries again, and is told again
    EXPECT_EQ(window.backend.ErrorBoxes().size(), 2u);
    EXPECT_TRUE(window.form->Timer1.Enabled());
    EXPECT_FALSE(window.form->Timer1.Running());
    window.Clock().SetRefusing(false);
    window.Choose(2);
    window.Choose(3);
    EXPECT_TRUE(window.form->Timer1.Running());
    EXPECT_EQ(window.backend.ErrorBoxes().size(), 2u);
}

}  // namespace
