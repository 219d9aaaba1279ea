// Every part of the window's accessible tree, as a client walks it: its parent and its place
// among the parent's children, its window, its role, its box within its parent's, and its state
// while the window shows and once it is hidden.
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenuBar>
#include <QWindow>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr int kColumns = 32;

struct PartsWindow : QtGameWindow {
    PartsWindow() { Activate(); }
    QAccessibleInterface* Frame() const { return QAccessible::queryAccessibleInterface(&Window().Window()); }
    QAccessibleInterface* Client() const { return QAccessible::queryAccessibleInterface(&Window().Client()); }
    QAccessibleInterface* Bar() const { return QAccessible::queryAccessibleInterface(&Window().MenuBar()); }
    QAccessibleInterface* Board() const { return Client()->child(0); }
};

struct Part {
    const char* name;
    std::function<QAccessibleInterface*(const PartsWindow&)> part;
    std::function<QAccessibleInterface*(const PartsWindow&)> parent;
    int index;  // among the parent's children
    QAccessible::Role role;
    bool box;  // a box of its own, within its parent's; else none
    bool showing = true;  // else invisible itself, while the window is shown
};

std::vector<Part> Parts() {
    const auto client = [](const PartsWindow& w) { return w.Client(); };
    const auto board = [](const PartsWindow& w) { return w.Board(); };
    const auto bar = [](const PartsWindow& w) { return w.Bar(); };
    const auto cell = [](int column, int row) {
        return [column, row](const PartsWindow& w) { return w.Board()->child(row * kColumns + column); };
    };
    const auto child_of_client = [](int index) { return [index](const PartsWindow& w) { return w.Client()->child(index); }; };
    const auto entry = [](int index) { return [index](const PartsWindow& w) { return w.Bar()->child(index); }; };
    return {
        {"board", board, client, 0, QAccessible::Table, true},
        {"cell 0,0", cell(0, 0), board, 0, QAccessible::CheckBox, true},
        {"cell 31,0", cell(31, 0), board, 31, QAccessible::CheckBox, true},
        {"cell 0,24", cell(0, 24), board, 24 * kColumns, QAccessible::CheckBox, true},
        {"cell 31,24", cell(31, 24), board, 24 * kColumns + 31, QAccessible::CheckBox, true},
        {"cell 5,7", cell(5, 7), board, 7 * kColumns + 5, QAccessible::CheckBox, true},
        {"caption", child_of_client(1), client, 1, QAccessible::StaticText, true},
        {"count", child_of_client(2), client, 2, QAccessible::StaticText, true},
        // No box: flat review would lay it over the labels' row and read the count twice.
        {"status bar", child_of_client(3), client, 3, QAccessible::StatusBar, false},
        // Not showing itself, so that flat review reads nothing of it; its words inside it are.
        {"news", child_of_client(4), client, 4, QAccessible::Notification, false, false},
        {"news' words", [](const PartsWindow& w) { return w.Client()->child(4)->child(0); },
         child_of_client(4), 0, QAccessible::StaticText, false},
        {"first menu entry", entry(0), bar, 0, QAccessible::MenuItem, true},
        {"last menu entry", entry(5), bar, 5, QAccessible::MenuItem, true},
    };
}

TEST(AccessibleParts, EachSitsInItsParentAtItsPlace) {
    PartsWindow window;
    QWindow* const handle = window.Window().Window().windowHandle();
    ASSERT_NE(handle, nullptr);
    for (const Part& p : Parts()) {
        SCOPED_TRACE(p.name);
        QAccessibleInterface* part = p.part(window);
        QAccessibleInterface* parent = p.parent(window);
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isValid());
        EXPECT_EQ(part->parent(), parent);
        EXPECT_EQ(parent->child(p.index), part);
        EXPECT_EQ(parent->indexOfChild(part), p.index);
        EXPECT_EQ(part->window(), handle);
        EXPECT_EQ(part->role(), p.role);
        if (p.box) {
            EXPECT_FALSE(part->rect().isEmpty());
            EXPECT_TRUE(parent->rect().contains(part->rect()));
        } else {
            EXPECT_TRUE(part->rect().isEmpty()) << "a part with no pixel of its own has a box";
        }
        EXPECT_EQ(part->state().invisible, !p.showing);
    }
    // The client area and the menu bar in the window; the client area not focused itself while the
    // board, or a cell of it, is.
    EXPECT_EQ(window.Client()->parent(), window.Frame());
    EXPECT_TRUE(window.Frame()->rect().contains(window.Client()->rect()));
    EXPECT_TRUE(window.Frame()->rect().contains(window.Bar()->rect()));
    EXPECT_TRUE(window.Window().Client().hasFocus());
    EXPECT_FALSE(window.Client()->state().focused);
    EXPECT_TRUE(window.Board()->state().focused);
}

TEST(AccessibleParts, EachIsInvisibleOnceTheWindowIsHidden) {
    PartsWindow window;
    window.Window().Window().hide();
    QtDriver::Settle();
    for (const Part& p : Parts()) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.part(window)->state().invisible);
    }
    window.Window().Window().show();
    QtDriver::Settle();
}

TEST(AccessibleParts, AMenuEntryItsCommandCannotRunIsDisabled) {
    PartsWindow window;
    QAction* const pause = window.Window().MenuBar().actions()[1];
    pause->setEnabled(false);
    EXPECT_TRUE(window.Bar()->child(1)->state().disabled);
    EXPECT_FALSE(window.Bar()->child(0)->state().disabled);
    pause->setEnabled(true);
    EXPECT_FALSE(window.Bar()->child(1)->state().disabled);
}

}  // namespace
