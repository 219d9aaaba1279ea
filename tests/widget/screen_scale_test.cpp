// The window at the screen's scale, on the offscreen platform: the boxes the accessibility bridge
// gives its parts, in the screen's pixels, against where the screen shows them; the part a point
// finds (the hit test), pixel by pixel; and where a click's device pixel lands. The build runs
// this file's tests once at each scale desktops give, 1, 1.25, 1.5 and 2 (QT_SCALE_FACTOR, which
// Qt reads once, as it starts).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "life/board.h"
#include "platform/qt/x11/pointer.h"
#include "qt_window_fixture.h"

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 25;
constexpr int kSetPoints = 3;

// The scale the test was started at.
double Scale() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// The first device pixel that shows logical pixel `pixel` of a window. The painter shows at each
// device pixel the logical pixel under its centre, and of two, the one before (Qt's nearest
// neighbour): at 1.5, device pixel 22, whose centre is where logical pixel 15 begins, shows 14.
int FirstDevicePixel(int pixel, double scale) { return static_cast<int>(std::floor(pixel * scale - 0.5)) + 1; }

std::string PointText(QPoint point) { return std::to_string(point.x()) + "," + std::to_string(point.y()); }

struct ScaledWindow : QtGameWindow {
    ScaledWindow() {
        Activate();
        Window().Window().move(100, 100);
        QtDriver::Settle();
    }

    QWidget& Top() const { return Window().Window(); }
    QAccessibleInterface* Frame() const { return QAccessible::queryAccessibleInterface(&Top()); }
    QAccessibleInterface* Client() const { return QAccessible::queryAccessibleInterface(&Window().Client()); }
    QAccessibleInterface* Board() const { return Client()->child(0); }
    QAccessibleInterface* Cell(int column, int row) const { return Board()->child(row * kColumns + column); }
    QAccessibleInterface* Bar() const { return QAccessible::queryAccessibleInterface(&Window().MenuBar()); }

    // The window's logical pixel `local` (of a widget in it) in the screen's pixels, as the bridge
    // places the window (its accessible box).
    QPoint DevicePixel(const QWidget& widget, QPoint local) const {
        const QPoint in_window = widget.mapTo(&Top(), local);
        return Frame()->rect().topLeft() +
               QPoint(FirstDevicePixel(in_window.x(), Scale()), FirstDevicePixel(in_window.y(), Scale()));
    }
    // The screen, with the window painted; the offscreen platform puts a window's first device
    // pixel at its logical place on its screen image, unscaled.
    QImage Screen() const {
        Driver().ScreenImage();
        return Top().screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A point of the window's accessible box, on that screen image.
    QPoint OnScreenImage(QPoint screen) const { return screen - Frame()->rect().topLeft() + Top().geometry().topLeft(); }
};

TEST(ScreenScale, TheWindowRunsAtTheScaleAsked) {
    ScaledWindow window;
    EXPECT_EQ(window.Top().devicePixelRatioF(), Scale());
}

TEST(ScreenScale, TheWindowsBoxIsItsLogicalOneScaled) {
    ScaledWindow window;
    const double scale = Scale();
    const QRect logical(window.Top().mapToGlobal(QPoint(0, 0)), window.Top().size());
    const auto scaled = [scale](int pixel) { return static_cast<int>(std::lround(pixel * scale)); };
    EXPECT_EQ(window.Frame()->rect(),
              QRect(scaled(logical.x()), scaled(logical.y()), scaled(logical.width()), scaled(logical.height())));
    // The client area and the menu bar inside it, from the device pixel their first pixel shows on.
    const QWidget& client = window.Window().Client();
    const QRect client_box = window.Client()->rect();
    EXPECT_EQ(client_box.topLeft(), window.DevicePixel(client, QPoint(0, 0)));
    EXPECT_EQ(client_box.bottomRight() + QPoint(1, 1), window.DevicePixel(client, QPoint(client.width(), client.height())));
    EXPECT_TRUE(window.Frame()->rect().contains(client_box));
    EXPECT_TRUE(window.Frame()->rect().contains(window.Bar()->rect()));
    EXPECT_FALSE(window.Bar()->rect().intersects(client_box));
}

// Each cell's box begins where the screen shows the grid lines on its left and top, for every row
// and column, and ends where the next cell's begins; the board's last lines, right and bottom, are
// the last cells' own last pixels.
TEST(ScreenScale, EachCellsBoxIsWhereTheScreenShowsItsGridLines) {
    ScaledWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);  // the empty board drawn
    const QImage screen = window.Screen();
    const QWidget& client = window.Window().Client();
    const auto black = [&screen](QPoint at) { return (screen.pixel(at) & 0xFFFFFFu) == 0; };
    // A line begins at a point of the window's box: black there, not just before it.
    const auto line_begins = [&](QPoint at, QPoint before) {
        const QPoint on_screen = window.OnScreenImage(at);
        return black(on_screen) && !black(on_screen - before);
    };
    QRect cells;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
            const QRect box = window.Cell(column, row)->rect();
            const PixelRect logical = window.form->GameControl().CellBounds({column, row});
            ASSERT_EQ(box.topLeft(), window.DevicePixel(client, QPoint(logical.Left, logical.Top)));
            ASSERT_EQ(box.bottomRight() + QPoint(1, 1), window.DevicePixel(client, QPoint(logical.Right, logical.Bottom)));
            cells = cells.united(box);
            const int middle_x = box.center().x();
            const int middle_y = box.center().y();
            EXPECT_TRUE(line_begins(QPoint(box.left(), middle_y), QPoint(1, 0))) << "left, at " << box.left();
            EXPECT_TRUE(line_begins(QPoint(middle_x, box.top()), QPoint(0, 1))) << "top, at " << box.top();
            if (column == kColumns - 1) {
                const int x = window.DevicePixel(client, QPoint(logical.Right - 1, 0)).x();
                EXPECT_TRUE(line_begins(QPoint(x, middle_y), QPoint(1, 0))) << "the board's right line, at " << x;
            }
            if (row == kRows - 1) {
                const int y = window.DevicePixel(client, QPoint(0, logical.Bottom - 1)).y();
                EXPECT_TRUE(line_begins(QPoint(middle_x, y), QPoint(0, 1))) << "the board's bottom line, at " << y;
            }
        }
    }
    const QRect board = window.Board()->rect();
    EXPECT_EQ(board, cells);
}

// What the bridge says is at each device pixel of a line across the window is the part whose box
// holds that pixel (a cell, a label, or nothing), but on the board's first lines, left and top,
// which are the board's own, as for a click.
TEST(ScreenScale, EveryDevicePixelFindsThePartWhoseBoxHoldsIt) {
    ScaledWindow window;
    QAccessibleInterface* client = window.Client();
    std::vector<QAccessibleInterface*> parts;  // the cells first: they lie over the board
    for (int i = 0; i < kColumns * kRows; ++i) parts.push_back(window.Board()->child(i));
    parts.push_back(window.Board());
    parts.push_back(client->child(1));
    parts.push_back(client->child(2));
    parts.push_back(window.Board());
    std::vector<std::pair<QAccessibleInterface*, QRect>> boxes;  // the board's last
    for (QAccessibleInterface* part : parts) boxes.emplace_back(part, part->rect());
    // The board's own first lines, left and top, where a click finds no cell: the device pixels that
    // show client pixel 15.
    const QWidget& widget = window.Window().Client();
    const QPoint line_from = window.DevicePixel(widget, QPoint(15, 15));
    const QPoint line_to = window.DevicePixel(widget, QPoint(16, 16));
    const auto expected = [&](QPoint at) -> QAccessibleInterface* {
        const bool on_first_line = (at.x() >= line_from.x() && at.x() < line_to.x()) ||
                                   (at.y() >= line_from.y() && at.y() < line_to.y());
        if (boxes.back().second.contains(at) && on_first_line) return window.Board();
        for (const auto& [part, box] : boxes) {
            if (box.contains(at)) return part;
        }
        return nullptr;
    };
    const QRect box = client->rect();
    const QRect caption = client->child(1)->rect();
    struct Line {
        const char* what;
        QPoint from, step;
        int pixels;
    };
    const std::vector<Line> lines = {
        {"across the first row", QPoint(box.left() - 3, window.Cell(0, 0)->rect().center().y()), QPoint(1, 0), box.width() + 6},
        {"across the last row's top", QPoint(box.left() - 3, window.Cell(0, 24)->rect().top()), QPoint(1, 0), box.width() + 6},
        {"across the labels", QPoint(box.left() - 3, caption.center().y()), QPoint(1, 0), box.width() + 6},
        {"down the first column", QPoint(window.Cell(0, 0)->rect().center().x(), box.top() - 3), QPoint(0, 1), box.height() + 6},
        {"down the last column's left", QPoint(window.Cell(31, 0)->rect().left(), box.top() - 3), QPoint(0, 1), box.height() + 6},
        {"down a diagonal", box.topLeft(), QPoint(1, 1), std::min(box.width(), box.height())},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        int cells_met = 0;
        for (int i = 0; i < line.pixels; ++i) {
            const QPoint at = line.from + i * line.step;
            QAccessibleInterface* found = client->childAt(at.x(), at.y());
            QAccessibleInterface* wanted = expected(at);
            ASSERT_EQ(found, wanted) << "at " << PointText(at) << " found "
                                     << (found != nullptr ? found->text(QAccessible::Name).toStdString() : "nothing")
                                     << ", its box holds "
                                     << (wanted != nullptr ? wanted->text(QAccessible::Name).toStdString() : "nothing");
            if (wanted != nullptr && wanted->parent() == window.Board()) {
                ++cells_met;
                EXPECT_EQ(window.Board()->childAt(at.x(), at.y()), wanted) << "at " << PointText(at);
            }
        }
        if (std::string(line.what) != "across the labels") {
            EXPECT_GT(cells_met, 0);
        }
    }
}

// The labels' boxes hold their text as the screen shows it; the status bar has no box (flat
// review would read the count twice, over the labels' row).
TEST(ScreenScale, TheLabelsBoxesHoldTheirTextOnTheScreen) {
    ScaledWindow window;
    window.form->Labels()[1]->SetCaption("12345");
    const QImage screen = window.Screen();
    QAccessibleInterface* client = window.Client();
    const QRect area = client->rect();
    const QRect board = window.Board()->rect();
    QRect ink;  // every pixel below the board that is not the form's sky blue
    for (int y = board.bottom() + 2; y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint at = window.OnScreenImage(QPoint(x, y));
            if (!screen.rect().contains(at)) continue;
            if ((screen.pixel(at) | 0xFF000000u) != 0xFFA6CAF0u) ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    const QRect labels = client->child(1)->rect().united(client->child(2)->rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(labels.contains(ink)) << "ink " << PointText(ink.topLeft()) << " to " << PointText(ink.bottomRight());
    EXPECT_TRUE(client->child(3)->rect().isEmpty());
}

// The menu bar's entries: side by side along the bar, each found at each of its pixels.
TEST(ScreenScale, EachMenuEntryIsFoundOverItsBox) {
    ScaledWindow window;
    QAccessibleInterface* bar = window.Bar();
    const QMenuBar& menu = window.Window().MenuBar();
    ASSERT_EQ(bar->childCount(), 6);
    for (int i = 0; i < bar->childCount(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const QRect box = bar->child(i)->rect();
        const QRect logical = menu.actionGeometry(menu.actions()[i]);
        EXPECT_EQ(box.topLeft(), window.DevicePixel(menu, logical.topLeft()));
        EXPECT_EQ(box.bottomRight() + QPoint(1, 1), window.DevicePixel(menu, logical.bottomRight() + QPoint(1, 1)));
        for (int x = box.left(); x <= box.right(); ++x) {
            EXPECT_EQ(bar->childAt(x, box.center().y()), bar->child(i)) << "at " << x;
        }
    }
}

// A click, at each device pixel along lines across the first cells, toggles the cell the bridge
// finds there (and so the one whose box holds it, and the screen shows there), or none on the
// board's first lines: the click's device pixel read from the X server's button event, as
// X11ButtonPositions reads it, here made by the test.
TEST(ScreenScale, AClickAtEachDevicePixelTogglesTheCellFoundThere) {
    ScaledWindow window;
    window.Driver().ChooseMenuEntry(kSetPoints);
    QWidget& client = window.Window().Client();
    const auto top_level = static_cast<xcb_window_t>(window.Top().winId());
    X11ButtonPositions& positions = TestBackend().ButtonPositions();
    unsigned long time = 1000;
    // The cell a click at a device pixel of the window toggled; none.
    const auto click = [&](QPoint device) -> std::optional<GridCell> {
        const LifeBoard before = window.form->GameControl().Board;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            ++time;
            xcb_button_press_event_t native{};
            native.response_type = type == QEvent::MouseButtonPress ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            native.detail = 1;
            native.time = static_cast<xcb_timestamp_t>(time);
            native.event = top_level;
            native.event_x = static_cast<std::int16_t>(device.x());
            native.event_y = static_cast<std::int16_t>(device.y());
            qintptr result = 0;
            positions.nativeEventFilter("xcb_generic_event_t", &native, &result);
            const QPointF rounded(client.mapFrom(&window.Top(), QPoint(qRound(device.x() / Scale()), qRound(device.y() / Scale()))));
            QMouseEvent event(type, rounded, rounded, QPointF(client.mapToGlobal(rounded.toPoint())), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(&client, &event);
        }
        QtDriver::Settle();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                if (window.form->GameControl().Board.At(column, row) != before.At(column, row)) return GridCell{column, row};
            }
        }
        return std::nullopt;
    };
    const QPoint frame = window.Frame()->rect().topLeft();
    const QRect first = window.Cell(0, 0)->rect();
    const QRect third = window.Cell(2, 2)->rect();
    struct Line {
        const char* what;
        QPoint from, to, step;  // screen pixels
    };
    const std::vector<Line> lines = {
        {"across the first row", QPoint(first.left() - 2, first.center().y()), QPoint(third.right() + 2, first.center().y()), QPoint(1, 0)},
        {"down the first column", QPoint(first.center().x(), first.top() - 2), QPoint(first.center().x(), third.bottom() + 2), QPoint(0, 1)},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        for (QPoint at = line.from; at != line.to + line.step; at += line.step) {
            QAccessibleInterface* found = window.Client()->childAt(at.x(), at.y());
            const std::optional<GridCell> toggled = click(at - frame);
            const std::string got = toggled ? std::to_string(toggled->Column) + "," + std::to_string(toggled->Row) : "none";
            std::string wanted = "none";
            if (found != nullptr && found->tableCellInterface() != nullptr) {
                wanted = std::to_string(found->tableCellInterface()->columnIndex()) + "," +
                         std::to_string(found->tableCellInterface()->rowIndex());
            }
            ASSERT_EQ(got, wanted) << "a click at " << PointText(at);
        }
    }
}

}  // namespace
