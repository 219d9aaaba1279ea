// What the window is asked to repaint after a generation: only what changed on the surface, and
// what it then shows is the surface, however the generations came in parts.
#include <utility>
#include <vector>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

// Where the board's discs are drawn.
const QRect kBoard(16, 16, 640, 500);

// The union of the regions of the client area's paint events.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget& client) { client.installEventFilter(this); }
    const QRegion& Region() const { return region_; }
    int Paints() const { return paints_; }
    void Clear() {
        region_ = QRegion();
        paints_ = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            region_ += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion region_;
    int paints_ = 0;
};

// The disc box of a cell.
QRect CellBox(int column, int row) { return QRect(20 * column + 16, 20 * row + 16, 18, 18); }

// Set points, these cells alive, Start game, and the first generation shown.
void StartWith(QtGameWindow& window, std::initializer_list<std::pair<int, int>> cells) {
    window.Driver().ChooseMenuEntry(3);
    for (const auto& [column, row] : cells) window.form->GameControl().Board.At(column, row) = 1;
    window.Driver().ChooseMenuEntry(0);
    window.clock.Advance(1000);
    QtDriver::Settle();
}

TEST(Repaint, AGenerationThatChangesNoCellPaintsNoneOfTheBoard) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {"empty board", {}},
        {"a block, which stays as it is", {{4, 4}, {5, 4}, {4, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtGameWindow window;
        StartWith(window, c.cells);
        PaintedRegion painted(window.Window().Client());
        window.clock.Advance(500);
        QtDriver::Settle();
        EXPECT_EQ(window.State().Generation, 2);
        // Only the generation's number is new on the screen.
        EXPECT_FALSE(painted.Region().intersects(kBoard)) << painted.Region().boundingRect().x() << ","
                                                          << painted.Region().boundingRect().y();
        const PixelRect number = window.form->Labelpok.Bounds();
        EXPECT_TRUE(QRegion(number.Left, number.Top, number.Width(), number.Height()).contains(painted.Region().boundingRect()));
    }
}

TEST(Repaint, AGenerationPaintsTheCellsThatChangedAndLittleMore) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> cells;
        int blinkers;
        std::vector<std::pair<int, int>> changing;  // in the next generation
        std::pair<int, int> away;                  // a cell away from them, which must not be painted
    };
    const Case cases[] = {
        // A blinker lying: standing again, four cells change.
        {"a blinker", {{15, 11}, {15, 12}, {15, 13}}, 1, {{14, 12}, {16, 12}, {15, 11}, {15, 13}}, {20, 12}},
        // Two in opposite corners: the board between them stays as it was.
        {"two blinkers far apart",
         {{2, 1}, {2, 2}, {2, 3}, {29, 21}, {29, 22}, {29, 23}},
         2,
         {{1, 2}, {3, 2}, {2, 1}, {2, 3}, {28, 22}, {30, 22}, {29, 21}, {29, 23}},
         {15, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtGameWindow window;
        StartWith(window, c.cells);
        PaintedRegion painted(window.Window().Client());
        window.clock.Advance(500);
        QtDriver::Settle();
        const QRegion on_board = painted.Region() & kBoard;
        for (const auto& [column, row] : c.changing) {
            SCOPED_TRACE(testing::Message() << "cell " << column << ", " << row);
            EXPECT_TRUE(on_board.contains(CellBox(column, row)));
        }
        EXPECT_FALSE(on_board.intersects(CellBox(c.away.first, c.away.second)));
        // No more than the three by three cells around each blinker: 58 x 58 pixels.
        int painted_area = 0;
        for (const QRect& rect : on_board) painted_area += rect.width() * rect.height();
        EXPECT_LE(painted_area, c.blinkers * 58 * 58);
    }
}

TEST(Repaint, AfterGenerationsPaintedInPartsTheWindowShowsTheSurface) {
    QtGameWindow window;
    // A glider, a blinker and an R-pentomino: changes all over the board, in few cells each time.
    StartWith(window, {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {25, 3}, {25, 4}, {25, 5},
                       {15, 15}, {16, 15}, {14, 16}, {15, 16}, {15, 17}});
    for (int generation = 0; generation < 12; ++generation) {
        window.clock.Advance(500);
        QtDriver::Settle();
    }
    // What Qt's window holds, as the screen would show it, against the surface under it.
    ClientArea& client = window.Window().Client();
    const QPoint origin = client.mapTo(&window.Window().Window(), QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(window.Window().Window().winId(), origin.x(), origin.y(), 677, 515)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(677, 515));
    const Surface& surface = window.form->ClientSurface();
    for (int y = 0; y < 515; ++y) {
        for (int x = 0; x < 677; ++x) {
            if (PixelAt(shown, x, y) != (surface.At(x, y) | 0xFF000000u)) {
                FAIL() << "first differing pixel at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
