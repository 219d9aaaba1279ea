// The board's keyboard cursor through Qt, on the offscreen platform: keys go where Qt sends the
// window system's keys (the window's focus widget), and the cursor is an outline on the screen
// that leaves the window's own pixels as they were.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr unsigned kOutline = 0xFFCC0000u;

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

}  // namespace
