// The board's keyboard cursor through Qt, on the offscreen platform: keys go where Qt sends the
// window system's keys (the window's focus widget), and the cursor is an outline on the screen
// that leaves the window's own pixels as they were; a held key; the cursor shown as a key gives
// the board the keyboard back.
#include <functional>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr unsigned kOutline = 0xFFCC0000u;
constexpr int kSetPoints = 3;

struct KeyboardWindow : QtGameWindow {
    KeyboardWindow() {
        Activate();
        Driver().ChooseMenuEntry(3);  // Set points
    }
};

TEST(KeyboardCursor, TheClientAreaHasTheKeyboard) {
    KeyboardWindow window;
    EXPECT_EQ(QApplication::focusWidget(), &window.Window().Client());
}

TEST(KeyboardCursor, AnOutlineOnTheScreenThatLeavesNoTrace) {
    KeyboardWindow window;
    const QImage before = window.Driver().ScreenImage();
    TapKey(Qt::Key_Down);
    TapKey(Qt::Key_Right);  // cell (1, 0)
    const QImage shown = window.Driver().ScreenImage();
    const PixelRect ring = BoardPicture::CursorBox({1, 0});
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const bool inside = x >= ring.Left && x < ring.Right && y >= ring.Top && y < ring.Bottom;
            const bool on_ring = inside && (x < ring.Left + 2 || x >= ring.Right - 2 || y < ring.Top + 2 || y >= ring.Bottom - 2);
            const unsigned expected = on_ring ? kOutline : PixelAt(before, x, y);
            ASSERT_EQ(PixelAt(shown, x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
    TapKey(Qt::Key_Space);
    EXPECT_EQ(window.form->GameControl().Board.At(1, 0), 1);
    TapKey(Qt::Key_Space);
    TapKey(Qt::Key_Escape);
    // The cell toggled twice is drawn back as an empty cell, and the outline is gone.
    const QImage after = window.Driver().ScreenImage();
    EXPECT_EQ(window.form->GameControl().Board.At(1, 0), 0);
    EXPECT_FALSE(window.form->FocusOutline().has_value());
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            ASSERT_NE(PixelAt(after, x, y), kOutline) << "outline left at (" << x << ", " << y << ")";
        }
    }
}

TEST(KeyboardCursor, TheMenuBarTakesTheArrowsWhileItIsNavigated) {
    KeyboardWindow window;
    TapKey(Qt::Key_Down);  // the cursor shows at (0, 0)
    TapKey(Qt::Key_F10);
    TapKey(Qt::Key_Right);
    TapKey(Qt::Key_Down);
    TapKey(Qt::Key_Escape);  // leaves the menu bar; the cursor stays
    ASSERT_TRUE(window.form->GameControl().Cursor().has_value());
    EXPECT_EQ(*window.form->GameControl().Cursor(), (GridCell{0, 0}));
    TapKey(Qt::Key_Right);
    EXPECT_EQ(*window.form->GameControl().Cursor(), (GridCell{1, 0}));
}

// A key press as the window system's keyboard sends it, repeated while held.
void SendKey(int key, bool repeat) {
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(focus, &press);
    QtDriver::Settle();
}

TEST(HeldKeys, SpaceAndReturnToggleOnceAndTheArrowsRepeat) {
    for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QtGameWindow window;
        window.Activate();
        window.Driver().ChooseMenuEntry(kSetPoints);
        TapKey(Qt::Key_Down);
        SendKey(key, false);
        for (int i = 0; i < 21; ++i) SendKey(key, true);  // the repeats while it is held: an even number of toggles in all
        EXPECT_EQ(window.form->GameControl().Board.At(0, 0), 1);
        for (int i = 0; i < 5; ++i) SendKey(Qt::Key_Right, i > 0);
        EXPECT_EQ(*window.form->GameControl().Cursor(), (GridCell{5, 0}));
    }
}

TEST(KeyboardFocus, TheCursorShowsWhenAKeyGivesTheBoardTheKeyboard) {
    struct Case {
        const char* how;
        std::function<void(QtGameWindow&)> act;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"Set points chosen with F10, Right x3, Return",
         [](QtGameWindow&) {
             for (const int key : {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) TapKey(key);
         },
         true},
        {"Set points clicked", [](QtGameWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); }, false},
        {"Set points clicked, then F10 and Escape",
         [](QtGameWindow& w) {
             w.Driver().ChooseMenuEntry(kSetPoints);
             TapKey(Qt::Key_F10);
             TapKey(Qt::Key_Escape);
         },
         true},
        {"Set points clicked, then Tab into the board",
         [](QtGameWindow& w) {
             w.Driver().ChooseMenuEntry(kSetPoints);
             w.Window().Client().clearFocus();
             w.Window().Client().setFocus(Qt::TabFocusReason);
             QtDriver::Settle();
         },
         true},
        {"Set points with keys, then a click on the board",
         [](QtGameWindow& w) {
             for (const int key : {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) TapKey(key);
             w.Driver().Press({200, 200});
             w.Driver().Release({200, 200});
         },
         false},
        {"F10 and Escape before Set points", [](QtGameWindow&) { TapKey(Qt::Key_F10); TapKey(Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QtGameWindow window;
        window.Activate();
        c.act(window);
        EXPECT_EQ(window.form->FocusOutline().has_value(), c.shown);
        EXPECT_EQ(window.form->GameControl().Cursor().has_value(), c.shown);
        if (c.shown) {
            // On the screen, and the cell under it has the focus for a screen reader.
            const QImage screen = window.Driver().ScreenImage();
            EXPECT_EQ(PixelAt(screen, 15, 15), 0xFFCC0000u) << "no outline on the top left cell";
            QAccessibleInterface* client = QAccessible::queryAccessibleInterface(&window.Window().Client());
            EXPECT_EQ(client->focusChild(), client->child(0)->child(0));
        }
    }
}

}  // namespace
