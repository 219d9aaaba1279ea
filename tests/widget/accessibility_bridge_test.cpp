// How the window's accessible interfaces stand up to what any client may ask through Qt's AT-SPI
// adaptor, on the offscreen platform: the table's answers off the board, the hit test, and
// actions while a modal box is up. The end-to-end tests make the same calls over a real bus.
#include <climits>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr int kColumns = 32;
constexpr int kSetPoints = 3;
constexpr int kExitGame = 5;

struct BridgeWindow : QtGameWindow {
    BridgeWindow() { Activate(); }
    QAccessibleInterface* Client() const { return QAccessible::queryAccessibleInterface(&Window().Client()); }
    QAccessibleInterface* Board() const { return Client()->child(0); }
    QAccessibleInterface* Cell(int column, int row) const { return Board()->child(row * kColumns + column); }
    // A point of the client area in Qt's screen coordinates (the screen's pixels at a scale of 1).
    QPoint Screen(int x, int y) const { return Window().Client().mapToGlobal(QPoint(x, y)); }
};

TEST(AccessibleBridge, TheTableAnswersACellForAnyRowAndColumn) {
    BridgeWindow window;
    QAccessibleTableInterface* table = window.Board()->tableInterface();
    ASSERT_NE(table, nullptr);
    struct Place {
        int row, column;
    };
    // Qt's adaptor asks what cellAt gives for its extents and selection without looking.
    const std::vector<Place> off_board = {{-1, 0}, {0, -1}, {25, 0}, {0, 32}, {INT_MIN, 0}, {0, INT_MAX}, {800, 800}};
    for (const Place& place : off_board) {
        SCOPED_TRACE("row " + std::to_string(place.row) + ", column " + std::to_string(place.column));
        QAccessibleInterface* cell = table->cellAt(place.row, place.column);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        EXPECT_FALSE(cell->isValid());  // a client never gets a path to it
        EXPECT_EQ(cell->tableCellInterface()->rowExtent(), 0);
        EXPECT_EQ(cell->tableCellInterface()->columnExtent(), 0);
        EXPECT_FALSE(cell->tableCellInterface()->isSelected());
        EXPECT_EQ(window.Board()->indexOfChild(cell), -1);
    }
    QAccessibleInterface* last = table->cellAt(24, 31);
    EXPECT_EQ(last, window.Cell(31, 24));
    ASSERT_NE(last->tableCellInterface(), nullptr);
    EXPECT_EQ(last->tableCellInterface()->rowExtent(), 1);
    EXPECT_EQ(window.Board()->indexOfChild(last), 799);
}

TEST(AccessibleBridge, TheLabelsHaveNoTextInterfaceForAClientToLoopOn) {
    BridgeWindow window;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        EXPECT_EQ(window.Client()->child(i)->textInterface(), nullptr);
    }
}

TEST(AccessibleBridge, APointFindsThePartUnderIt) {
    BridgeWindow window;
    struct Probe {
        int x, y;       // client pixels
        int column, row;  // the cell expected; -1 for what `other` names
        const char* other;
    };
    // A click's geometry: a cell's pixels from just inside its left and top grid lines to its right
    // and bottom ones; the board's own top left line; a label; nothing off the parts.
    const std::vector<Probe> probes = {
        {16, 16, 0, 0, ""},      {34, 34, 0, 0, ""},         {35, 35, 1, 1, ""},      {25, 25, 0, 0, ""},
        {654, 514, 31, 24, ""},  {340, 260, 16, 12, ""},     {15, 15, -1, -1, "board"}, {5, 5, -1, -1, "none"},
        {660, 5, -1, -1, "none"}, {-100000000, 0, -1, -1, "none"}, {INT_MIN, INT_MAX, -1, -1, "none"},
    };
    QAccessibleInterface* caption = window.Client()->child(1);
    const QRect caption_box = caption->rect();
    for (const Probe& probe : probes) {
        SCOPED_TRACE("client point " + std::to_string(probe.x) + ", " + std::to_string(probe.y));
        const QPoint at = probe.x > INT_MIN / 2 && probe.x < INT_MAX / 2 && probe.y < INT_MAX / 2
                              ? window.Screen(probe.x, probe.y)
                              : QPoint(probe.x, probe.y);
        QAccessibleInterface* found = window.Client()->childAt(at.x(), at.y());
        if (probe.column >= 0) {
            EXPECT_EQ(found, window.Cell(probe.column, probe.row));
            EXPECT_EQ(window.Board()->childAt(at.x(), at.y()), found);
        } else if (std::string(probe.other) == "board") {
            EXPECT_EQ(found, window.Board());
            EXPECT_EQ(window.Board()->childAt(at.x(), at.y()), nullptr);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    const QPoint middle = caption_box.center();
    EXPECT_EQ(window.Client()->childAt(middle.x(), middle.y()), caption);
}

TEST(AccessibleBridge, NothingActsWhileAModalBoxIsUp) {
    BridgeWindow window;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&window.Window().MenuBar());
    const QString press = QAccessibleActionInterface::pressAction();
    bar->child(kSetPoints)->actionInterface()->doAction(press);
    ASSERT_EQ(window.State().PointsSet, 1);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("life"), QStringLiteral("Not enough timers available."),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QtDriver::Settle();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    window.Cell(3, 3)->actionInterface()->doAction(QStringLiteral("toggle"));
    EXPECT_FALSE(window.Cell(3, 3)->state().checked) << "the cell's toggle acted under the box";
    bar->child(kExitGame)->actionInterface()->doAction(press);
    EXPECT_FALSE(window.application.Terminated()) << "Exit game acted under the box";

    box.close();
    QtDriver::Settle();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    window.Cell(3, 3)->actionInterface()->doAction(QStringLiteral("toggle"));
    EXPECT_TRUE(window.Cell(3, 3)->state().checked);
}

}  // namespace
