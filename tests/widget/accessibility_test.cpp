// What a screen reader is told of the window, through Qt's accessibility interfaces on the
// offscreen platform: the client area's board of cells and its labels, the menu bar's entries, the
// window's name, and the events that tell of changes. The end-to-end tests read the same over a
// real AT-SPI bus.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 25;
// The entries' places in the menu bar, counted from 0, used both to choose an entry through the
// driver and to find it among the bar's accessible children.
constexpr int kSetPoints = 3;
constexpr int kStartGame = 0;

// The name counts from 1 and gives the row first, while the arguments count from 0 with the column
// first: CellName(5, 7) is "Row 8, column 6".
std::string CellName(int column, int row) {
    return "Row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

struct AccessibleWindow : QtGameWindow {
    AccessibleWindow() {
        Activate();
    }
    QAccessibleInterface* Client() const { return QAccessible::queryAccessibleInterface(&Window().Client()); }
    QAccessibleInterface* Board() const { return Client()->child(0); }
    QAccessibleInterface* Cell(int column, int row) const { return Board()->child(row * kColumns + column); }
};

TEST(AccessibleWindow, TheClientAreaHoldsTheBoardBothLabelsAndTheStatusBar) {
    AccessibleWindow window;
    QAccessibleInterface* client = window.Client();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->childCount(), 5);
    QAccessibleInterface* board = client->child(0);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->role(), QAccessible::Table);
    EXPECT_EQ(board->text(QAccessible::Name).toStdString(), "Board");
    EXPECT_EQ(board->text(QAccessible::Description).toStdString(), "Set points lays out a board.");
    EXPECT_EQ(board->childCount(), kColumns * kRows);
    ASSERT_NE(board->tableInterface(), nullptr);
    EXPECT_EQ(board->tableInterface()->columnCount(), kColumns);
    EXPECT_EQ(board->tableInterface()->rowCount(), kRows);
    EXPECT_EQ(board->parent(), client);

    // The caption on the screen stays; the screen reader reads it in the player's language.
    EXPECT_EQ(window.form->Labels()[0]->Caption(), "Поколение:");
    const std::vector<std::string> captions = {"Generation:", ""};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        QAccessibleInterface* label = client->child(1 + i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        EXPECT_EQ(label->text(QAccessible::Name).toStdString(), captions[static_cast<std::size_t>(i)]);
        // Read by its name: a text interface would let Qt's adaptor loop over any range a client names.
        EXPECT_EQ(label->textInterface(), nullptr);
        const TLabel& shown = *window.form->Labels()[static_cast<std::size_t>(i)];
        const QPoint origin = window.Window().Client().mapToGlobal(QPoint(shown.Left(), shown.Top()));
        EXPECT_EQ(label->rect(), QRect(origin, QSize(shown.Width(), shown.Height())));
        EXPECT_EQ(label->parent(), client);
    }
    QAccessibleInterface* status = client->child(3);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name).toStdString(), "Not started, generation 0");
    EXPECT_EQ(status->parent(), client);
    // No place on the screen: flat review would read it over the labels' row, the count twice.
    EXPECT_TRUE(status->rect().isEmpty());
    EXPECT_FALSE(status->state().invisible);  // where a screen reader's status bar command finds it
    // Last, the notification that says what is asked for (G, R) or what a command did: no name,
    // its words in the one static text inside it (what a braille display shows of it).
    QAccessibleInterface* news = client->child(4);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->role(), QAccessible::Notification);
    window.Driver().ChooseMenuEntry(kStartGame);
    EXPECT_EQ(news->text(QAccessible::Name).toStdString(), "");
    ASSERT_EQ(news->childCount(), 1);
    QAccessibleInterface* words = news->child(0);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->role(), QAccessible::StaticText);
    EXPECT_EQ(words->text(QAccessible::Name).toStdString(), "Not started, generation 0");
    EXPECT_EQ(words->parent(), news);
    EXPECT_EQ(news->indexOfChild(words), 0);
    EXPECT_FALSE(words->state().invisible);
    EXPECT_TRUE(news->state().invisible);  // not laid out by flat review as a part of the top line
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client->indexOfChild(client->child(i)), i);
}

TEST(AccessibleWindow, EachCellSaysWhereItIsAndSitsOverItsDisc) {
    AccessibleWindow window;
    QAccessibleInterface* board = window.Board();
    const QWidget& client = window.Window().Client();
    // The four corners, and one inner cell whose column and row differ: (5, 7) is child 229, while
    // with the two swapped it would be 167.
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 0}, {31, 0}, {0, 24}, {31, 24}, {5, 7}}) {
        SCOPED_TRACE(CellName(column, row));
        QAccessibleInterface* cell = window.Cell(column, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), CellName(column, row));
        EXPECT_EQ(cell->role(), QAccessible::CheckBox);
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_FALSE(cell->state().checked);
        const PixelRect box = window.form->GameControl().CellBounds({column, row});
        EXPECT_EQ(cell->rect(), QRect(client.mapToGlobal(QPoint(box.Left, box.Top)), QSize(box.Width(), box.Height())));
        EXPECT_EQ(board->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        // The client area's hit test goes down to the cell itself and does not stop at the board
        // around it.
        EXPECT_EQ(window.Client()->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        EXPECT_EQ(cell->parent(), board);
        EXPECT_EQ(board->indexOfChild(cell), row * kColumns + column);
        // cellAt takes the row first, unlike Cell() and CellName().
        EXPECT_EQ(board->tableInterface()->cellAt(row, column), cell);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
    }
}

// The neighbours to the right and below are read too, so a mix-up of column and row or a step too
// far shows. A second click on the cell clears it again.
TEST(AccessibleWindow, AClickedCellReadsCheckedAndItsNeighbourNot) {
    AccessibleWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    window.ClickCell(4, 3);
    EXPECT_TRUE(window.Cell(4, 3)->state().checked);
    EXPECT_FALSE(window.Cell(5, 3)->state().checked);
    EXPECT_FALSE(window.Cell(4, 4)->state().checked);
    window.ClickCell(4, 3);
    EXPECT_FALSE(window.Cell(4, 3)->state().checked);
}

TEST(AccessibleWindow, TheCellsActionTogglesItAsAClickDoes) {
    AccessibleWindow window;
    QAccessibleInterface* cell = window.Cell(7, 2);
    QAccessibleActionInterface* actions = cell->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList{QStringLiteral("toggle")});
    actions->doAction(QStringLiteral("toggle"));  // before Set points, as a click: nothing
    // The board holds 0 for a dead cell and 1 for a live one.
    EXPECT_EQ(window.form->GameControl().Board.At(7, 2), 0);

    window.Driver().ChooseMenuEntry(kSetPoints);
    const PixelRect box = window.form->GameControl().CellBounds({7, 2});
    const int x = (box.Left + box.Right) / 2;
    const int y = (box.Top + box.Bottom) / 2;
    // The middle of the cell is read from the picture on the screen, opaque white before the
    // action and opaque black after it, so the action must repaint the cell as well as change the
    // board.
    EXPECT_EQ(PixelAt(window.Driver().ScreenImage(), x, y), 0xFFFFFFFFu);
    actions->doAction(QStringLiteral("toggle"));
    QtDriver::Settle();
    EXPECT_EQ(window.form->GameControl().Board.At(7, 2), 1);
    EXPECT_TRUE(cell->state().checked);
    EXPECT_EQ(PixelAt(window.Driver().ScreenImage(), x, y), 0xFF000000u) << "the live disc is not on the screen";
    // Qt's own name for the action works like the one listed by actionNames, and a second toggle
    // clears the cell.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(cell->state().checked);
}

TEST(AccessibleWindow, TheFocusFollowsTheCursor) {
    AccessibleWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    EXPECT_TRUE(window.Board()->state().focused);  // the client area has the keyboard, no cursor yet
    struct Move {
        int key;
        int column, row;  // where the focus is after it; -1 for the board
    };
    // Each step goes on from the last. Left from column 0 wraps to 31, Up from row 0 to 24, and
    // Right and Down wrap back to 0. Escape hides the cursor and the board takes the focus. The
    // last Up only shows the cursor again where it was left, at (1, 0), and does not move it.
    const std::vector<Move> moves = {
        {Qt::Key_Down, 0, 0},  // shows the cursor where it is
        {Qt::Key_Left, 31, 0}, {Qt::Key_Up, 31, 24}, {Qt::Key_Right, 0, 24}, {Qt::Key_Down, 0, 0},
        {Qt::Key_Right, 1, 0}, {Qt::Key_Escape, -1, -1}, {Qt::Key_Up, 1, 0},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE("key " + std::to_string(move.key) + " to column " + std::to_string(move.column) + ", row " +
                     std::to_string(move.row));
        TapKey(move.key);
        int focused = 0;
        // All 800 cells are asked, so a focus left behind on the cell before would make the count
        // 2.
        for (int i = 0; i < kColumns * kRows; ++i) focused += window.Board()->child(i)->state().focused ? 1 : 0;
        if (move.column < 0) {
            EXPECT_EQ(focused, 0);
            EXPECT_TRUE(window.Board()->state().focused);
            EXPECT_EQ(window.Client()->focusChild(), window.Board());
        } else {
            EXPECT_EQ(focused, 1);
            EXPECT_TRUE(window.Cell(move.column, move.row)->state().focused);
            EXPECT_FALSE(window.Board()->state().focused);
            // Asked at the client area, focusChild gives the cell with the cursor, two levels
            // down, or the board while the cursor is hidden.
            EXPECT_EQ(window.Client()->focusChild(), window.Cell(move.column, move.row));
        }
    }
}

TEST(AccessibleWindow, CellsReadTheirStateWhateverToggledThem) {
    AccessibleWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    // The first arrow key only shows the cursor, at (0, 0), so Space then toggles that cell.
    TapKey(Qt::Key_Down);
    TapKey(Qt::Key_Space);
    EXPECT_TRUE(window.Cell(0, 0)->state().checked) << "toggled by Space";
    window.ClickCell(0, 0);
    EXPECT_FALSE(window.Cell(0, 0)->state().checked) << "toggled by a click";
    // A blinker across row 5, the middle cell toggled by its action; a generation stands it up.
    window.ClickCell(9, 5);
    window.Cell(10, 5)->actionInterface()->doAction(QStringLiteral("toggle"));
    window.ClickCell(11, 5);
    window.Driver().ChooseMenuEntry(kStartGame);
    // Just long enough for the first generation. The next would come 500 ms later and lay the
    // blinker flat again.
    window.clock.Advance(1000);
    QtDriver::Settle();
    // The block of 5 by 5 around the blinker: column 10 must live in rows 4 to 6, and the old ends
    // at columns 9 and 11 must read unchecked again.
    for (int row = 3; row <= 7; ++row) {
        for (int column = 8; column <= 12; ++column) {
            SCOPED_TRACE(CellName(column, row));
            EXPECT_EQ(window.Cell(column, row)->state().checked, column == 10 && row >= 4 && row <= 6);
        }
    }
}

TEST(AccessibleWindow, TheCountReadsEachGeneration) {
    AccessibleWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    // Three cells in a row make a blinker, which turns for ever, so the game does not die out
    // while the generations are counted.
    window.ClickCell(9, 5);
    window.ClickCell(10, 5);
    window.ClickCell(11, 5);
    window.Driver().ChooseMenuEntry(kStartGame);
    // Fetched once and read after each generation: the same interface must give the label's
    // present text, not the text it had when it was asked for.
    QAccessibleInterface* count = window.Client()->child(2);
    for (int generation = 1; generation <= 3; ++generation) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        // The first generation comes 1000 ms after the start and the later ones 500 ms apart, so
        // the clock stands at 1000, 1500 and 2000.
        window.clock.Advance(generation == 1 ? 1000 : 500);
        QtDriver::Settle();
        EXPECT_EQ(count->text(QAccessible::Name).toStdString(), std::to_string(generation));
        const TLabel& shown = *window.form->Labels()[1];
        // Compared with the label as it is after this generation, so the rectangle must keep up
        // with the label's size.
        EXPECT_EQ(count->rect().size(), QSize(shown.Width(), shown.Height()));
    }
}

TEST(AccessibleWindow, MenuEntriesAreNamedInThePlayersLanguageAndFocusedByTheKeys) {
    AccessibleWindow window;
    QMenuBar& bar = window.Window().MenuBar();
    QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(entries, nullptr);
    // In the order of the bar, which makes Set points entry 3, as kSetPoints has it.
    const std::vector<std::string> names = {"Start game", "Pause", "Continue life", "Set points", "Settings",
                                            "Exit game"};
    ASSERT_EQ(entries->childCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
        QAccessibleInterface* entry = entries->child(i);
        EXPECT_EQ(entry->role(), QAccessible::MenuItem);
        EXPECT_EQ(entry->text(QAccessible::Name).toStdString(), names[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(entry->state().focused);
        EXPECT_EQ(entries->indexOfChild(entry), i);
        const QRect box = bar.actionGeometry(bar.actions()[i]);
        // actionGeometry is relative to the menu bar, so its corner is mapped to the screen, as an
        // accessible rectangle has to be.
        EXPECT_EQ(entry->rect(), QRect(bar.mapToGlobal(box.topLeft()), box.size()));
        // The bar keeps drawing the captions with their blanks.
        EXPECT_NE(bar.actions()[i]->text().toStdString(), names[static_cast<std::size_t>(i)]);
    }

    // The keys make the entry they highlight the focused one, and leave none focused.
    struct Step {
        int key;
        int focused;  // -1 for none
    };
    // F10 highlights the first entry, and Left from there wraps round to the last, 5. Escape, or
    // F10 pressed a second time, leaves the menu with no entry focused.
    const std::vector<Step> steps = {{Qt::Key_F10, 0}, {Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 5},
                                     {Qt::Key_Escape, -1}, {Qt::Key_F10, 0}, {Qt::Key_F10, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key) + " to " + std::to_string(step.focused));
        TapKey(step.key);
        // All six are checked at every step. With -1 no index matches, so each must read
        // unfocused.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(entries->child(i)->state().focused, i == step.focused) << "entry " << i;
    }

    // Pressed over the bus, an entry does what a click does.
    QAccessibleActionInterface* set_points = entries->child(kSetPoints)->actionInterface();
    ASSERT_NE(set_points, nullptr);
    set_points->doAction(QAccessibleActionInterface::pressAction());
    // Set points has run exactly once, so the press through the interface reached the game like a
    // click on the bar.
    EXPECT_EQ(window.State().PointsSet, 1);
}

// A screen reader is given "Life" as the name and a description that mentions the Game of Life,
// while the title drawn on the window stays "Form1".
TEST(AccessibleWindow, TheWindowIsNamedForTheProgramAndKeepsItsTitle) {
    AccessibleWindow window;
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window.Window().Window());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->text(QAccessible::Name).toStdString(), "Life");
    EXPECT_NE(frame->text(QAccessible::Description).indexOf(QStringLiteral("Game of Life")), -1);
    EXPECT_EQ(window.Window().Window().windowTitle().toStdString(), "Form1");
}

}  // namespace
