// The accessibility events the window tells of its changes, seen through the bridge's watch on the
// offscreen platform (where no desktop bridge is active, so Qt would pass on none): which events,
// for which part, in what order, for each thing a player or the game does. The end-to-end tests
// hear the same over a real AT-SPI bus.
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "platform/qt/accessibility/events.h"
#include "qt_window_fixture.h"

namespace {

// The board's children run row by row, so a cell's index is row * kColumns + column.
constexpr int kColumns = 32;
// Places on the menu bar counted from 0, the same count that PartName gives as "menu entry N".
constexpr int kStartGame = 0;
constexpr int kSetPoints = 3;

// A type without a case here keeps its number, so an event nobody expected still shows in the list
// and fails the comparison with something to look up.
std::string EventName(QAccessible::Event type) {
    switch (type) {
        case QAccessible::Focus: return "Focus";
        case QAccessible::StateChanged: return "StateChanged";
        case QAccessible::NameChanged: return "NameChanged";
        case QAccessible::ObjectShow: return "ObjectShow";
        default: return "event " + std::to_string(static_cast<int>(type));
    }
}

// The game's window with every event the bridge tells of it written down as "<event> <part>",
// such as "Focus cell 3,0" or "StateChanged checked cell 0,0".
struct WatchedWindow : QtGameWindow {
    // The watch is a member, so it is already in place when this body runs. Whatever activation
    // tells lands in events, and for that reason the tests clear the list before the part they
    // check.
    WatchedWindow() { Activate(); }

    // Qt keeps one interface for each object it is asked about, which lets PartName tell parts
    // apart by comparing pointers.
    QAccessibleInterface* Client() const { return QAccessible::queryAccessibleInterface(&Window().Client()); }
    QAccessibleInterface* Bar() const { return QAccessible::queryAccessibleInterface(&Window().MenuBar()); }

    // The part an interface is, by where it sits in the window's tree.
    std::string PartName(QAccessibleInterface* part) const {
        // Parts are tried from the outside in: the client area, its children, the board's cells,
        // then the menu bar's entries. A part that is none of these falls through to its role
        // number.
        if (part == nullptr) return "none";
        QAccessibleInterface* client = Client();
        if (part == client) return "client area";
        const std::vector<std::string> parts = {"board", "label 0", "label 1", "status bar", "news"};
        // The names stand in the order of the client area's children. A child past the end of the
        // list is called "part" instead of being looked up beyond it.
        for (int i = 0; i < client->childCount(); ++i) {
            if (client->child(i) == part) return i < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(i)] : "part";
        }
        // The remainder is the column and the quotient the row: index 769 gives 769 % 32 = 1 and
        // 769 / 32 = 24, so "cell 1,24".
        if (part->parent() == client->child(0)) {
            const int index = client->child(0)->indexOfChild(part);
            return "cell " + std::to_string(index % kColumns) + "," + std::to_string(index / kColumns);
        }
        if (part->parent() == Bar()) return "menu entry " + std::to_string(Bar()->indexOfChild(part));
        return "role " + std::to_string(static_cast<int>(part->role()));
    }

    // Turns one event into its line. The part is named while the event is being told, so the line
    // keeps what was true at that moment.
    void Seen(QAccessibleEvent& event) {
        std::string what = EventName(event.type());
        if (event.type() == QAccessible::StateChanged) {
            // Only a StateChanged event is of this class, so the cast must stay behind the type
            // check. The flags say which states changed, not their new values: a cell turned on
            // and then off gives "StateChanged checked" both times.
            const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
            what += changed.checked ? " checked" : "";
            what += changed.focused ? " focused" : "";
        }
        events.push_back(what + " " + PartName(event.accessibleInterface()));
    }

    void Keys(const std::vector<int>& keys) const {
        for (const int key : keys) TapKey(key);
    }

    // Declared before the watch, so it is built first and destroyed last: the watch's callback
    // appends to it. That callback also holds this, so the window must stay where it was made.
    std::vector<std::string> events;
    AccessibilityWatch watch{[this](QAccessibleEvent& event) { Seen(event); }};
};

// Makes one text of the whole list, so that a comparison covers order and number as well, and a
// failure prints both sides on one line: two events become "first | second".
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
    return text;
}

// One row of the table below: before brings a new window to the starting point, act is the thing
// tested, and told is the complete list of events expected from act, in order.
struct EventCase {
    const char* what;
    std::function<void(WatchedWindow&)> before;  // its events not counted
    std::function<void(WatchedWindow&)> act;
    std::vector<std::string> told;
};

// The first arrow only shows the cursor and does not move it, so this ends with the cursor on cell
// 0,0 of an empty board.
void SetPointsAndShowTheCursor(WatchedWindow& w) {
    w.Driver().ChooseMenuEntry(kSetPoints);
    w.Keys({Qt::Key_Down});
}

// A horizontal blinker across row 1 around the cursor's column 0 (the board is joined at its
// edges), set from the keyboard, and the cursor back on 0,0: a generation stands it up through
// the cursor's cell.
void BlinkerUnderTheCursor(WatchedWindow& w) {
    // From 0,0 the keys go down to 0,1 and set it, left over the edge to 31,1 and set it, right
    // twice to 1,1 and set it, then left and up to 0,0. The next generation has column 0 alive in
    // rows 0 to 2, so the cursor's own cell comes alive.
    SetPointsAndShowTheCursor(w);
    w.Keys({Qt::Key_Down, Qt::Key_Space, Qt::Key_Left, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space,
            Qt::Key_Left, Qt::Key_Up});
}

TEST(AccessibilityEvents, EachChangeTellsItsPartOnly) {
    // For cases that start from the window as it opens, before any Set points.
    const auto nothing = [](WatchedWindow&) {};
    const std::vector<EventCase> cases = {
        {"Space on the cursor's cell", SetPointsAndShowTheCursor, [](WatchedWindow& w) { w.Keys({Qt::Key_Space}); },
         {"StateChanged checked cell 0,0"}},
        {"Return on the cursor's cell, twice", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) { w.Keys({Qt::Key_Return, Qt::Key_Return}); },
         {"StateChanged checked cell 0,0", "StateChanged checked cell 0,0"}},
        {"the arrows move the focus round the board", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) { w.Keys({Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}); },
         {"Focus cell 1,0", "Focus cell 1,24", "Focus cell 0,24"}},
        // The board is unnamed while a cell has the focus, told before the focus moves.
        {"the first arrow shows the cursor", [](WatchedWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); },
         [](WatchedWindow& w) { w.Keys({Qt::Key_Right}); }, {"NameChanged board", "Focus cell 0,0"}},
        {"Escape hides the cursor: the board has the focus", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) { w.Keys({Qt::Key_Escape}); }, {"NameChanged board", "Focus board"}},
        {"a click hides the cursor; the clicked cell, not under it, says its state in news",
         SetPointsAndShowTheCursor, [](WatchedWindow& w) { w.ClickCell(5, 5); },
         {"NameChanged board", "Focus board", "ObjectShow news"}},
        {"a click without a cursor says the cell's state in news",
         [](WatchedWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); }, [](WatchedWindow& w) { w.ClickCell(5, 5); },
         {"ObjectShow news"}},
        {"keys before Set points each say there is no board", nothing,
         [](WatchedWindow& w) { w.Keys({Qt::Key_Down, Qt::Key_Space, Qt::Key_Escape}); },
         {"ObjectShow news", "ObjectShow news", "ObjectShow news"}},
        // The cursor's cell waits for the answer to Start game to be said (control/cell_news.h).
        {"a generation just after Start game: the count, none of the cells",
         [](WatchedWindow& w) {
             // The answer to Start game is told in this setup, so it is cleared away with the rest
             // and the case counts only what the generation tells.
             BlinkerUnderTheCursor(w);
             w.Driver().ChooseMenuEntry(kStartGame);
             QtDriver::Settle();
         },
         [](WatchedWindow& w) {
             // The first generation comes 1000 ms after the start and later ones every 500 ms, so
             // this step runs exactly one.
             w.clock.Advance(1000);
             QtDriver::Settle();
         },
         {"NameChanged label 1"}},
        {"Set points again: the count clears, the news says the board is empty",
         [](WatchedWindow& w) {
             // One generation is run so that the count has a number in it; without it Set points
             // would have nothing to clear and no name change to tell.
             BlinkerUnderTheCursor(w);
             w.Driver().ChooseMenuEntry(kStartGame);
             w.clock.Advance(1000);
             QtDriver::Settle();
         },
         [](WatchedWindow& w) {
             w.Driver().ChooseMenuEntry(kSetPoints);
             QtDriver::Settle();
         },
         {"NameChanged label 1", "ObjectShow news"}},
        {"Set points with the count already empty tells no name", [](WatchedWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); },
         [](WatchedWindow& w) {
             // Setup has already chosen Set points and no generation has run since, so the count
             // is empty before and after, and only the news is left to tell.
             w.Driver().ChooseMenuEntry(kSetPoints);
             QtDriver::Settle();
         },
         {"ObjectShow news"}},
        {"a caption of a label named otherwise changes: its name stays, nothing is told", nothing,
         [](WatchedWindow& w) { w.form->Label1.SetCaption("Поколения:"); }, {}},
        {"the count's caption changes: its name is told", nothing,
         [](WatchedWindow& w) { w.form->Labels()[1]->SetCaption("7"); }, {"NameChanged label 1"}},
        {"G: the status shows as news", nothing, [](WatchedWindow& w) { w.Keys({Qt::Key_G}); }, {"ObjectShow news"}},
        {"R: the cursor's row shows as news", SetPointsAndShowTheCursor, [](WatchedWindow& w) { w.Keys({Qt::Key_R}); },
         {"ObjectShow news"}},
        {"Start game: its news once the click is done", [](WatchedWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); },
         [](WatchedWindow& w) {
             w.Driver().ChooseMenuEntry(kStartGame);
             QtDriver::Settle();
         },
         {"ObjectShow news"}},
        {"F10 and the arrows move the focus along the menu bar", nothing,
         [](WatchedWindow& w) { w.Keys({Qt::Key_F10, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}); },
         {"Focus menu entry 0", "Focus menu entry 1", "Focus menu entry 0", "Focus menu entry 5"}},
        {"Escape from the bar gives the focus back to the cursor's cell", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) { w.Keys({Qt::Key_F10, Qt::Key_Escape}); }, {"Focus menu entry 0", "Focus cell 0,0"}},
        {"Set points chosen from the keyboard: the focus on the cell the cursor shows", nothing,
         [](WatchedWindow& w) { w.Keys({Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}); },
         {"Focus menu entry 0", "Focus menu entry 1", "Focus menu entry 2", "Focus menu entry 3", "Focus cell 0,0",
          "ObjectShow news"}},
        {"Start game chosen from the keyboard: the focus back on the cell, then the news", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) { w.Keys({Qt::Key_F10, Qt::Key_Return}); },
         {"Focus menu entry 0", "Focus cell 0,0", "ObjectShow news"}},
        {"the client area taking the keyboard tells where in it the focus is", SetPointsAndShowTheCursor,
         [](WatchedWindow& w) {
             // Settling between the two steps keeps the loss of the keyboard apart from its
             // return. The single event expected shows that the loss tells nothing and that the
             // return names the cursor's cell, not the client area.
             w.Window().Client().clearFocus();
             QtDriver::Settle();
             w.Window().Client().setFocus(Qt::TabFocusReason);
             QtDriver::Settle();
         },
         {"Focus cell 0,0"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so no board, cursor or clock time carries over from the one
        // before.
        WatchedWindow window;
        c.before(window);
        // Some events are told only once Qt's queue has run. Settling before the clear keeps the
        // setup's late ones out of the count, and settling after act lets its own arrive before
        // the comparison.
        QtDriver::Settle();
        window.events.clear();
        c.act(window);
        QtDriver::Settle();
        EXPECT_EQ(Joined(window.events), Joined(c.told));
    }
}

// Checks the words themselves, where the table above checks only that the news showed.
TEST(AccessibilityEvents, TheNewsSaysWhatWasAnnouncedWhenItShows) {
    WatchedWindow window;
    std::vector<std::string> said;
    // Takes over from the window's own watch for the rest of the test. It is declared after said,
    // which it writes to, and after the window, so it is gone before either of them.
    AccessibilityWatch reading([&](QAccessibleEvent& event) {
        // The news' words, in the static text inside it.
        if (event.type() == QAccessible::ObjectShow) {
            // Read as the event arrives, because the same part serves each announcement and its
            // words change with the next one.
            said.push_back(event.accessibleInterface()->child(0)->text(QAccessible::Name).toStdString());
        }
    });
    // Drops what the window's own watch recorded during activation, so the last check can expect
    // an empty list.
    window.events.clear();
    // Three of these steps make news: G, Set points and R. Down and Space tell a focus move and a
    // checked change, which the filter above leaves out.
    TapKey(Qt::Key_G);
    window.Driver().ChooseMenuEntry(kSetPoints);
    TapKey(Qt::Key_Down);
    TapKey(Qt::Key_Space);
    TapKey(Qt::Key_R);
    QtDriver::Settle();
    // Stops the test here if the number is wrong, since the lines below index into the list.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "Not started, generation 0");
    EXPECT_EQ(said[1], "The board is empty.");
    // Words count rows and columns from 1, so the cell set by Space, 0,0 in the code, is row 1,
    // column 1.
    EXPECT_EQ(said[2], "Row 1, one alive: column 1");
    // The watch installed last saw them; the window's own saw none while it was there.
    EXPECT_EQ(Joined(window.events), "");
}

}  // namespace
