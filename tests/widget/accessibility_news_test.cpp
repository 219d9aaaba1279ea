// The events the binding tells a screen reader, counted offscreen through its one seam
// (AccessibilityWatch): what the board's cursor cell, the news, the board's name and the window's
// description send as the game is played.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/qt/accessibility/events.h"
#include "qt_window_fixture.h"

namespace {

constexpr int kStartGame = 0;
constexpr int kSetPoints = 3;

// An event as a screen reader hears of it: its type, the role and name of what it is about, and
// for the news the words inside it.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    std::string name;
    friend bool operator==(const Heard&, const Heard&) = default;
};

void PrintTo(const Heard& heard, std::ostream* out) {
    *out << "{event 0x" << std::hex << static_cast<int>(heard.type) << ", role 0x" << static_cast<int>(heard.role)
         << std::dec << ", \"" << heard.name << "\"}";
}

struct WatchedWindow : QtGameWindow {
    WatchedWindow() { Activate(); }

    // The events since the last call, focus and name events and state changes and shown news.
    std::vector<Heard> Take() {
        QtDriver::Settle();
        std::vector<Heard> taken;
        taken.swap(heard);
        return taken;
    }

    std::vector<Heard> heard;
    AccessibilityWatch watch{[this](QAccessibleEvent& event) {
        QAccessibleInterface* about = event.accessibleInterface();
        if (about == nullptr) return;
        const QAccessible::Event type = event.type();
        if (type != QAccessible::Focus && type != QAccessible::NameChanged && type != QAccessible::StateChanged &&
            type != QAccessible::ObjectShow && type != QAccessible::DescriptionChanged) {
            return;
        }
        QString name = about->text(QAccessible::Name);
        if (about->role() == QAccessible::Notification && about->childCount() == 1) {
            name = about->child(0)->text(QAccessible::Name);
        }
        heard.push_back({type, about->role(), name.toStdString()});
    }};
};

Heard News(const std::string& words) { return {QAccessible::ObjectShow, QAccessible::Notification, words}; }

TEST(AccessibilityNews, BeforeSetPointsEveryBoardKeyShowsOneNews) {
    WatchedWindow window;
    window.Take();
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return,
                          Qt::Key_Escape, Qt::Key_R, Qt::Key_N}) {
        SCOPED_TRACE("key " + std::to_string(key));
        TapKey(key);
        EXPECT_EQ(window.Take(), std::vector<Heard>{News("No board yet. Set points lays one out.")});
    }
}

// The board is unnamed while a cell has the focus, and told so before the focus moves: a screen
// reader then says the cell alone as the keyboard comes back from the menu bar.
TEST(AccessibilityNews, TheBoardLosesItsNameWhileACellHasTheFocus) {
    WatchedWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    window.Take();
    TapKey(Qt::Key_Down);  // the cursor shown on row 1, column 1
    EXPECT_EQ(window.Take(), (std::vector<Heard>{{QAccessible::NameChanged, QAccessible::Table, ""},
                                                 {QAccessible::Focus, QAccessible::CheckBox, "Row 1, column 1"}}));
    TapKey(Qt::Key_Right);  // no name change from cell to cell
    EXPECT_EQ(window.Take(), (std::vector<Heard>{{QAccessible::Focus, QAccessible::CheckBox, "Row 1, column 2"}}));
    TapKey(Qt::Key_Escape);
    EXPECT_EQ(window.Take(), (std::vector<Heard>{{QAccessible::NameChanged, QAccessible::Table, "Board"},
                                                 {QAccessible::Focus, QAccessible::Table, "Board"}}));
}

// Space tells the cell's new state as a checked change; a change that would repeat the last one
// told of that cell (which Orca 43 would not say) is said in words instead.
TEST(AccessibilityNews, ACellsNewsThatWouldRepeatItselfIsSaidInWords) {
    WatchedWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    TapKey(Qt::Key_Down);
    window.Take();
    TapKey(Qt::Key_Space);
    TapKey(Qt::Key_Space);
    const Heard changed{QAccessible::StateChanged, QAccessible::CheckBox, "Row 1, column 1"};
    EXPECT_EQ(window.Take(), (std::vector<Heard>{changed, changed}));
    window.form->GridCellNews({0, 0});  // told again, unchanged: dead, in words
    EXPECT_EQ(window.Take(), std::vector<Heard>{News("dead")});
    TapKey(Qt::Key_Space);
    EXPECT_EQ(window.Take(), std::vector<Heard>{changed});
}

// Two minutes with the cursor on the end of a blinker: after the answer to Start game the cell
// says once that it is changing, and nothing more.
TEST(AccessibilityNews, AChangingCellSaysSoOnceInTwoMinutes) {
    WatchedWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    TapKey(Qt::Key_Down);
    for (int column = 0; column < 3; ++column) {
        if (column > 0) TapKey(Qt::Key_Right);
        TapKey(Qt::Key_Space);
    }
    window.Driver().ChooseMenuEntry(kStartGame);
    window.Take();
    for (int ms = 0; ms < 120'000; ms += 100) {
        window.clock.Advance(100);
        QtDriver::Settle();
    }
    EXPECT_EQ(window.State().Generation, 239);
    const std::vector<Heard> heard = window.Take();
    int shown = 0, changes = 0;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::ObjectShow) ++shown;
        if (h.type == QAccessible::StateChanged) ++changes;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_NE(std::find(heard.begin(), heard.end(), News("Changing")), heard.end());
}

// The window's description is told as it first becomes active, and is gone once it is left.
TEST(AccessibilityNews, TheWindowsDescriptionGoesOnceTheWindowIsLeft) {
    WatchedWindow window;
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window.Window().Window());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->text(QAccessible::Description).isEmpty());
    window.Take();
    QWidget other;
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        other.show();
        other.activateWindow();
        QtDriver::Settle();
        const std::vector<Heard> heard = window.Take();
        const int described = static_cast<int>(std::count_if(heard.begin(), heard.end(), [](const Heard& h) {
            return h.type == QAccessible::DescriptionChanged;
        }));
        EXPECT_EQ(described, turn == 0 ? 1 : 0);
        EXPECT_TRUE(frame->text(QAccessible::Description).isEmpty());
        window.Activate();
        EXPECT_TRUE(frame->text(QAccessible::Description).isEmpty());
    }
}

}  // namespace
