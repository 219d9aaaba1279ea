// The menu bar worked from the keyboard, on Qt's offscreen platform: key events handed to the
// window as Qt hands it the window system's keys; which entry the bar then shows highlighted,
// and what is chosen. The end-to-end tests do the same with real X keys.
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr int kSetPoints = 3;
constexpr int kExitGame = 5;

struct Key {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
};

// A key pressed and released by itself.
std::vector<Key> Tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {{QEvent::KeyPress, key, modifiers}, {QEvent::KeyRelease, key, modifiers}};
}
// Alt pressed and released by itself, with the modifiers the X server reports: those held
// before the key went down or up.
std::vector<Key> AltTap() {
    return {{QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier}, {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier}};
}

std::vector<Key> Then(std::vector<Key> first, const std::vector<Key>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Send(QWidget& window, const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        QKeyEvent event(key.type, key.key, key.modifiers);
        QApplication::sendEvent(&window, &event);
    }
    QtDriver::Settle();
}

QMenuBar& BarOf(const QtGameWindow& window) { return window.Window().MenuBar(); }

// The entry the bar shows highlighted: the one whose box holds every pixel that differs from the
// bar as drawn before any key; none when nothing differs; -1 when the change is not one entry's.
std::optional<int> Highlighted(QMenuBar& bar, const QImage& idle) {
    const QImage now = bar.grab().toImage();
    QRect changed;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (now.pixel(x, y) != idle.pixel(x, y)) changed |= QRect(x, y, 1, 1);
        }
    }
    if (changed.isNull()) return std::nullopt;
    const QList<QAction*> actions = bar.actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (bar.actionGeometry(actions[i]).contains(changed) && changed.width() * changed.height() >= 100) return i;
    }
    return -1;
}

struct KeyCase {
    std::string name;
    std::vector<Key> keys;
    std::optional<int> highlighted;
};

TEST(MenuKeyboard, KeysMoveTheHighlightAndLeave) {
    const std::vector<KeyCase> cases = {
        {"F10", Tap(Qt::Key_F10), 0},
        {"Alt alone", AltTap(), 0},
        {"F10 Right Right", Then(Then(Tap(Qt::Key_F10), Tap(Qt::Key_Right)), Tap(Qt::Key_Right)), 2},
        {"F10 Left: round to the last", Then(Tap(Qt::Key_F10), Tap(Qt::Key_Left)), kExitGame},
        {"F10 Left Right: round to the first", Then(Then(Tap(Qt::Key_F10), Tap(Qt::Key_Left)), Tap(Qt::Key_Right)), 0},
        {"F10 Escape", Then(Tap(Qt::Key_F10), Tap(Qt::Key_Escape)), std::nullopt},
        {"F10 F10", Then(Tap(Qt::Key_F10), Tap(Qt::Key_F10)), std::nullopt},
        {"F10, Alt alone", Then(Tap(Qt::Key_F10), AltTap()), std::nullopt},
        {"Alt held over Right", {{QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier},
                                 {QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier},
                                 {QEvent::KeyRelease, Qt::Key_Right, Qt::AltModifier},
                                 {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier}}, std::nullopt},
        {"Shift held over Alt", {{QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier},
                                 {QEvent::KeyRelease, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier}},
         std::nullopt},
        {"Shift+F10", Tap(Qt::Key_F10, Qt::ShiftModifier), std::nullopt},
        {"Right alone", Tap(Qt::Key_Right), std::nullopt},
        {"F10, a letter", Then(Tap(Qt::Key_F10), Tap(Qt::Key_A)), 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QtGameWindow window;
        QMenuBar& bar = BarOf(window);
        const QImage idle = bar.grab().toImage();
        Send(window.Window().Window(), c.keys);
        EXPECT_EQ(Highlighted(bar, idle), c.highlighted);
        EXPECT_EQ(window.State().PointsSet, 0);  // none of these chooses
    }
}

TEST(MenuKeyboard, ReturnOrSpaceChoosesTheHighlightedEntry) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        QtGameWindow window;
        QMenuBar& bar = BarOf(window);
        const QImage idle = bar.grab().toImage();
        QWidget& top = window.Window().Window();
        std::vector<Key> keys = Tap(Qt::Key_F10);
        for (int i = 0; i < kSetPoints; ++i) keys = Then(keys, Tap(Qt::Key_Right));
        Send(top, keys);
        ASSERT_EQ(Highlighted(bar, idle), kSetPoints);
        Send(top, Tap(key));
        EXPECT_EQ(window.State().PointsSet, 1);
        EXPECT_EQ(Highlighted(bar, idle), std::nullopt);
    }
}

TEST(MenuKeyboard, TheWindowLosingFocusEndsIt) {
    QtGameWindow window;
    QMenuBar& bar = BarOf(window);
    const QImage idle = bar.grab().toImage();
    QWidget& top = window.Window().Window();
    Send(top, Tap(Qt::Key_F10));
    ASSERT_EQ(Highlighted(bar, idle), 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&top, &deactivate);
    QtDriver::Settle();
    EXPECT_EQ(Highlighted(bar, idle), std::nullopt);
    Send(top, Tap(Qt::Key_Return));
    EXPECT_EQ(window.State().PointsSet, 0);
}

}  // namespace
