// What the game says to a screen reader of its state, its count and its rows: the status the
// window shows as its status bar, the news a command or a key announces, the texts' arguments.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/form.h"
#include "platform/translation.h"

namespace {

TEST(Translation, FillInPutsTheArgumentsWhereTheTextSays) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
        const char* filled;
    };
    const Case cases[] = {
        {"Row %1, column %2", {"3", "5"}, "Row 3, column 5"},
        {"Строка %2 — %1", {"a", "b"}, "Строка b — a"},  // a translation may turn them round
        {"%1%1", {"x"}, "xx"},
        {"100% %3", {"a"}, "100% %3"},  // no such argument: left as it is
        {"%", {"a"}, "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
        std::string filled;
        switch (views.size()) {
            case 1: filled = FillIn(c.text, {views[0]}); break;
            case 2: filled = FillIn(c.text, {views[0], views[1]}); break;
            default: FAIL();
        }
        EXPECT_EQ(filled, c.filled);
    }
    // Without a window system's translation the text is the program's own English.
    EXPECT_EQ(Translate("Game", "Board"), "Board");
}

// The state as the commands and the timer leave it: the status bar's text after each step, and
// what is said at once (a command that changes the state says it; a generation says nothing).
TEST(GameStatus, FollowsTheCommandsAndTheCount) {
    struct Step {
        const char* what;  // "N1" ... "N4", or "tick"
        const char* status;
        bool announced;
    };
    // On a board laid out, how many cells live ends the phrase.
    const Step steps[] = {
        {"N1", "Not started, generation 0", true},  // Start game before Set points: nothing starts
        {"N4", "Not started, generation 0, none alive", false},
        {"N1", "Running, generation 0, none alive", true},
        {"tick", "Running, generation 1, none alive", false},
        {"tick", "Running, generation 2, none alive", false},
        {"N2", "Paused, generation 2, none alive", true},
        {"N3", "Running, generation 2, none alive", true},
        {"tick", "Running, generation 3, none alive", false},
        {"N4", "Paused, generation 3, none alive", false},  // a new board stops the timer; the count goes on
        {"N3", "Running, generation 3, none alive", true},
    };
    GameWindow window;
    EXPECT_EQ(window.form->AccessibleStatus(), "Not started, generation 0");
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.what) + " -> " + step.status);
        window.backend.NoteAccessibility();
        const std::string what = step.what;
        if (what == "tick") {
            const std::int32_t before = window.State().Generation;
            for (int ms = 0; ms < 2000 && window.State().Generation == before; ++ms) window.Clock().Advance(1);
        } else {
            window.Choose(what[1] - '0');
        }
        EXPECT_EQ(window.form->AccessibleStatus(), step.status);
        // Set points says the board it lays out is empty; the state stays for the asking.
        const std::vector<std::string> said = step.announced ? std::vector<std::string>{step.status}
                                              : what == "N4"  ? std::vector<std::string>{"The board is empty."}
                                                              : std::vector<std::string>{};
        EXPECT_EQ(window.backend.Announcements(), said);
    }
}

TEST(GameStatus, ATimerThatCouldNotBeHadIsNotRunning) {
    GameWindow window;
    window.Choose(4);
    window.Clock().SetRefusing(true);
    window.Choose(1);  // the error box; the game not started
    window.Clock().SetRefusing(false);
    window.Choose(1);  // counted enabled already: no timer asked for, no generation comes
    EXPECT_EQ(window.State().GameStarted, 1);
    EXPECT_EQ(window.form->AccessibleStatus(), "Paused, generation 0, none alive");
    window.Choose(2);
    window.Choose(3);  // tries again
    EXPECT_EQ(window.form->AccessibleStatus(), "Running, generation 0, none alive");
}

TEST(GameStatus, GSaysTheStateAsItIsAfterATickCouldNotArmTheTimer) {
    GameWindow lost;
    lost.Choose(4);
    lost.Choose(1);
    lost.Clock().Advance(500);
    lost.Clock().SetRefusing(true);
    lost.Clock().Advance(500);
    ASSERT_EQ(lost.State().Generation, 1);
    lost.backend.NoteAccessibility();
    lost.form->KeyDown(VK_G);
    EXPECT_EQ(lost.backend.Announcements(), std::vector<std::string>{"Paused, generation 1, none alive"});
    EXPECT_EQ(lost.form->AccessibleStatus(), "Paused, generation 1, none alive");
}

TEST(GameStatus, GSaysTheStateAtAnyTimeAndRTheCursorsRow) {
    GameWindow window;
    window.backend.NoteAccessibility();
    window.form->KeyDown(VK_G);
    window.form->KeyDown(VK_R);  // no board yet: no row, but what lays one out
    EXPECT_EQ(window.backend.Announcements(),
              (std::vector<std::string>{"Not started, generation 0", "No board yet. Set points lays one out."}));

    window.Choose(4);
    window.form->KeyDown(VK_DOWN);  // the cursor on row 1, column 1
    window.backend.NoteAccessibility();
    window.form->KeyDown(VK_R);
    window.form->KeyDown(VK_SPACE);
    window.form->KeyDown(VK_R);
    window.form->KeyDown(VK_G);
    EXPECT_EQ(window.backend.Announcements(),
              (std::vector<std::string>{"Row 1, all dead", "Row 1, one alive: column 1",
                                        "Not started, generation 0, one alive"}));
}

TEST(GameStatus, ARowIsSummedUpInRunsOfLiveCells) {
    struct Case {
        std::vector<int> alive;  // columns, from 0
        const char* summary;
    };
    const Case cases[] = {
        {{}, "Row 4, all dead"},
        {{31}, "Row 4, one alive: column 32"},
        {{0, 1}, "Row 4, 2 alive: columns 1, 2"},
        {{2, 3, 4}, "Row 4, 3 alive: columns 3 to 5"},
        {{0, 2, 3, 4, 5, 9, 10, 31}, "Row 4, 8 alive: columns 1, 3 to 6, 10, 11, 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        GameWindow window;
        window.Choose(4);
        for (const int column : c.alive) window.GameControl().ToggleCell({column, 3});
        window.GameControl().ToggleCell({7, 2});  // the rows around are not counted
        window.GameControl().ToggleCell({7, 4});
        EXPECT_EQ(window.GameControl().RowSummary(3), c.summary);
    }
    GameWindow full;
    full.Choose(4);
    for (int column = 0; column < 32; ++column) full.GameControl().ToggleCell({column, 0});
    EXPECT_EQ(full.GameControl().RowSummary(0), "Row 1, 32 alive: columns 1 to 32");
}

TEST(GameStatus, TheBoardSaysWhatIsTrueBeforeAndAfterSetPoints) {
    GameWindow window;
    EXPECT_EQ(window.GameControl().Description(), "Set points lays out a board.");
    window.Choose(4);
    EXPECT_EQ(window.GameControl().Description(), "");
}

// Before Set points no key of the board is silent: each says, in one phrase, that there is no
// board yet and how to lay one out; nothing else happens.
TEST(GameStatus, BeforeSetPointsEveryBoardKeySaysThereIsNoBoardYet) {
    const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, VK_RETURN, VK_ESCAPE, VK_R, VK_N};
    for (const int key : keys) {
        SCOPED_TRACE("key " + std::to_string(key));
        GameWindow window;
        window.backend.NoteAccessibility();
        window.form->KeyDown(key);
        EXPECT_EQ(window.backend.Announcements(), std::vector<std::string>{"No board yet. Set points lays one out."});
        EXPECT_FALSE(window.GameControl().Cursor().has_value());
        EXPECT_EQ(window.backend.FocusMoves(), 0);
        EXPECT_TRUE(window.backend.ChangedCells().empty());
    }
    GameWindow window;
    window.backend.NoteAccessibility();
    window.form->KeyDown(0x41);  // A: no key of the board
    EXPECT_TRUE(window.backend.Announcements().empty());
}

// A cell toggled other than by Space under the cursor (a click, a screen reader's action on a
// cell the cursor is not on) says its new state in words; Space's is told as the check box's.
TEST(GameStatus, ACellToggledByAClickSaysItsNewState) {
    GameWindow window;
    window.Choose(4);
    window.backend.NoteAccessibility();
    window.form->MouseDown(TMouseButton::Left, {25, 45}, false);  // row 2, column 1
    window.form->MouseUp(TMouseButton::Left, {25, 45});
    window.form->MouseDown(TMouseButton::Left, {25, 45}, false);
    window.form->MouseUp(TMouseButton::Left, {25, 45});
    window.GameControl().ToggleCell({4, 2});
    EXPECT_EQ(window.backend.Announcements(),
              (std::vector<std::string>{"Row 2, column 1: alive", "Row 2, column 1: dead", "Row 3, column 5: alive"}));
    EXPECT_TRUE(window.backend.CellNews().empty());

    window.form->KeyDown(VK_DOWN);  // the cursor on row 1, column 1
    window.backend.NoteAccessibility();
    window.form->KeyDown(VK_SPACE);
    window.GameControl().ToggleCell({0, 0});
    EXPECT_EQ(window.backend.CellNews(), (std::vector<GridCell>{{0, 0}, {0, 0}}));
    EXPECT_TRUE(window.backend.Announcements().empty());
}

// Two minutes with the cursor on the end of a blinker, which changes every generation: the cell
// says once that it is changing, and nothing more; its neighbour in the middle, which never
// changes, says nothing.
TEST(GameStatus, ACellChangingEveryGenerationSaysSoOnce) {
    for (const int column : {2, 1}) {
        SCOPED_TRACE(column == 2 ? "the blinker's end" : "the blinker's middle");
        GameWindow window;
        window.Choose(4);
        window.form->KeyDown(VK_DOWN);  // the cursor shown on row 1, column 1
        for (int c = 0; c < 3; ++c) {
            if (c > 0) window.form->KeyDown(VK_RIGHT);
            window.form->KeyDown(VK_SPACE);
        }
        if (column == 1) window.form->KeyDown(VK_LEFT);
        window.Choose(1);
        window.backend.NoteAccessibility();
        window.Clock().Advance(120'000);
        EXPECT_EQ(window.State().Generation, 239);
        EXPECT_EQ(window.backend.Announcements(),
                  column == 2 ? std::vector<std::string>{"Changing"} : std::vector<std::string>{});
        EXPECT_TRUE(window.backend.CellNews().empty());
    }
}

TEST(GameKeyboard, ComingBackFromTheKeyboardShowsTheCursorWhereItWas) {
    GameWindow window;
    window.form->KeyboardEnter();  // no board yet
    EXPECT_FALSE(window.GameControl().Cursor().has_value());
    window.Choose(4);
    window.form->KeyboardEnter();
    ASSERT_TRUE(window.GameControl().Cursor().has_value());
    EXPECT_EQ(*window.GameControl().Cursor(), (GridCell{0, 0}));
    EXPECT_TRUE(window.form->FocusOutline().has_value());
    window.form->KeyDown(VK_RIGHT);
    window.form->KeyDown(VK_ESCAPE);
    window.form->KeyboardEnter();
    EXPECT_EQ(*window.GameControl().Cursor(), (GridCell{1, 0}));
}

}  // namespace
