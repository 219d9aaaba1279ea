// The game's window on Qt's offscreen platform: its description, menu bar, labels, error box, and
// what it shows on screen: each drawing repainted, and a board that survives being uncovered,
// maximized and restored; the labels' colour under a dark palette. Screen images are read at the offscreen platform's 96 dpi, where a
// window's device pixel ratio is 1: one image pixel is one client pixel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/label.h"
#include "platform/qt/qt_fonts.h"
#include "qt_window_fixture.h"
#include "reference.h"

namespace {

// Opaque 0xAARRGGBB, so it can be compared whole with what PixelAt returns. In decimal it is
// RGB(166, 202, 240).
constexpr unsigned kSkyBlue = 0xFFA6CAF0;

// The top byte is dropped: 0xFFA6CAF0 reads "RGB(166, 202, 240)". Two pixels that differ in
// nothing but alpha therefore read the same in a failure message.
std::string RgbText(unsigned pixel) {
    return "RGB(" + std::to_string((pixel >> 16) & 0xFF) + ", " + std::to_string((pixel >> 8) & 0xFF) + ", " +
           std::to_string(pixel & 0xFF) + ")";
}

// The screen image of the client area against the image expected of it, outside the labels (drawn
// with the system's fonts): equal, or the first differing pixel and how many differ.
::testing::AssertionResult SameOutsideLabels(const QImage& screen, const TForm& form, int width, int height,
                                             const std::function<unsigned(int x, int y)>& expected) {
    // Checked before the loops, so that they read no pixel outside the image, and a window of the
    // wrong size is reported as that and not as a crowd of differing pixels.
    if (screen.width() != width || screen.height() != height) {
        return ::testing::AssertionFailure() << "the screen image is " << screen.width() << " x " << screen.height()
                                             << ", expected " << width << " x " << height;
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool on_label = false;
            // The boxes are read from the form at the time of the call, not from the image, so the
            // form must still be as it was when the image was taken. Right and Bottom lie just
            // outside the box: x == box.Right is compared again.
            for (const TLabel* label : form.Labels()) {
                const PixelRect box = label->Bounds();
                on_label = on_label || (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
            }
            if (on_label || PixelAt(screen, x, y) == expected(x, y)) continue;
            // The scan goes row by row from the top, so the pixel described is the topmost
            // differing one and the leftmost in its row. The later ones are just counted.
            if (differing++ == 0) {
                first = "first differing pixel on screen at (" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + RgbText(PixelAt(screen, x, y)) + ", expected " + RgbText(expected(x, y));
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << first << "; " << differing << " pixels differ";
}

// On screen, a reference picture of the whole client area.
::testing::AssertionResult ShowsReference(const QImage& screen, const TForm& form, const std::string& name) {
    // The picture also sets the size the screen must have. The lambda may hold it by reference
    // because SameOutsideLabels has finished calling it by the time it returns.
    const reference::Picture expected = reference::LoadPpm(reference::Path(name));
    return SameOutsideLabels(screen, form, expected.Width, expected.Height,
                             [&expected](int x, int y) { return expected.At(x, y); });
}

// On screen, the form's surface: everything drawn so far has been shown.
::testing::AssertionResult ShowsSurface(const QImage& screen, const TForm& form) {
    const Surface& surface = form.ClientSurface();
    // The comparison covers all 32 bits and the screen's pixels are opaque, so the surface's alpha
    // byte is filled in first. Without it, equal colours could count as different.
    return SameOutsideLabels(screen, form, form.ClientWidth(), form.ClientHeight(),
                             [&surface](int x, int y) { return surface.At(x, y) | 0xFF000000u; });
}

// Each cell's centre on screen black where the board has a live cell, white elsewhere; or the
// first cell that is not.
::testing::AssertionResult ShowsBoard(const QImage& screen, const LifeBoard& board) {
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            const unsigned want = board.At(c, r) == 1 ? 0xFF000000u : 0xFFFFFFFFu;
            // One pixel stands for the cell: (4, 2) is read at (105, 65), and (31, 24) at (645,
            // 505), still above the labels, whose top is 520. The outline, which may be black or
            // white, has no part in the answer.
            const unsigned got = PixelAt(screen, 20 * c + 25, 20 * r + 25);
            if (got != want) {
                return ::testing::AssertionFailure() << "cell (" << c << ", " << r << ") shows " << RgbText(got)
                                                     << ", expected " << RgbText(want);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The client point at the middle of a cell.
TPoint CellCentre(int column, int row) { return {20 * column + 25, 20 * row + 25}; }

// A window fresh from the fixture, with no menu entry chosen. The client size is asked both of
// Qt's widget and of the form, which must agree, and the board is not drawn yet, so that sky blue
// is expected over its place too.
TEST(Window, AsDescribed) {
    QtGameWindow window;
    FormWindow& top = window.Window().Window();
    EXPECT_EQ(top.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(window.Window().Client().size(), QSize(677, 545));
    EXPECT_EQ(window.form->ClientWidth(), 677);
    EXPECT_EQ(window.form->ClientHeight(), 545);
    EXPECT_EQ(top.pos(), QPoint(378, 247));
    EXPECT_TRUE(top.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(top.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("life"));

    // Sky blue wherever nothing is drawn: everywhere but the labels.
    EXPECT_TRUE(SameOutsideLabels(window.Driver().ScreenImage(), *window.form, 677, 545,
                                  [](int, int) { return kSkyBlue; }));
}

TEST(Window, MenuBarHasSixEntriesAllVisibleWithinTheWindow) {
    QtGameWindow window;
    QMenuBar& bar = window.Window().MenuBar();
    // A native bar would be shown by the desktop, outside the window, and the places measured
    // below would say nothing of what the player sees.
    EXPECT_FALSE(bar.isNativeMenuBar());
    const QStringList expected = {
        QStringLiteral("    Начать игру       "),   QStringLiteral("    Пауза    "),
        QStringLiteral("    Продолжить жизнь    "), QStringLiteral("    Задать точки    "),
        QStringLiteral("    Настройка    "),        QStringLiteral("    Выход из игры        "),
    };
    const QList<QAction*> actions = bar.actions();
    // Stops the test here if the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(actions.size(), expected.size());
    // Lets the first entry begin at x = 0. From then on, each entry must begin to the right of the
    // one before, so none overlap or wrap onto a second row.
    int previous_right = -1;
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text(), expected[i]);
        EXPECT_TRUE(actions[i]->shortcut().isEmpty());
        EXPECT_EQ(actions[i]->menu(), nullptr);
        const QRect box = bar.actionGeometry(actions[i]);
        EXPECT_FALSE(box.isEmpty());
        EXPECT_GT(box.left(), previous_right);
        // QRect::right() is the last column inside the box, so 676 is the limit in a client area
        // 677 wide.
        EXPECT_LE(box.right(), 676);
        previous_right = box.right();
    }
    // No overflow button hides an entry.
    for (const QToolButton* button : bar.findChildren<QToolButton*>()) EXPECT_FALSE(button->isVisible());
}

TEST(Window, LabelsAtTheirPlacesSizedToTheirText) {
    QtGameWindow window;
    const TLabel& caption = window.form->Label1;
    const TLabel& number = window.form->Labelpok;
    EXPECT_EQ(caption.Caption(), "Поколение:");
    EXPECT_EQ(caption.Left(), 224);
    EXPECT_EQ(caption.Top(), 520);
    EXPECT_TRUE(caption.Font().Italic);
    EXPECT_FALSE(number.Font().Italic);
    EXPECT_EQ(caption.Font().Name, "Times New Roman");
    EXPECT_EQ(caption.Font().Height, -20);

    // The expected sizes are worked out here from Qt's metrics for the label's font, so they hold
    // for whatever family Qt gives; the fixed numbers further down hold for Liberation Serif
    // alone.
    QtFonts fonts;
    const QFont caption_font = fonts.For(caption.Font()).Font;
    const QFontMetrics metrics(caption_font);
    EXPECT_EQ(caption.Width(), metrics.horizontalAdvance(QStringLiteral("Поколение:")));
    EXPECT_EQ(caption.Height(), metrics.height());
    // With Times New Roman's metrics (Liberation Serif) the caption is 96 x 22.
    if (QFontInfo(caption_font).family() == QStringLiteral("Liberation Serif")) {
        EXPECT_EQ(caption.Width(), 96);
        EXPECT_EQ(caption.Height(), 22);
        EXPECT_EQ(number.Width(), 5);  // empty: one blank
    } else {
        // With another family the test fails and isn't skipped, as the designed pixel sizes can't
        // be confirmed.
        ADD_FAILURE() << "Times New Roman is given as " << QFontInfo(caption_font).family().toStdString()
                      << "; install fonts-liberation";
    }
    // The caption's left edge plus its designed width, 224 + 96 = 320: the number starts where the
    // caption ends, with no gap but the blanks in the glyphs.
    EXPECT_EQ(number.Left(), 320);
    EXPECT_EQ(number.Caption(), "");

    // Set points, then Start game, with no cell clicked in. The generation is counted on an empty
    // board as well, so the number goes from empty to "1" and its label must widen to fit.
    window.Driver().ChooseMenuEntry(3);
    window.Driver().ChooseMenuEntry(0);
    window.clock.Advance(1000);
    QtDriver::Settle();
    const QFontMetrics& number_metrics = fonts.For(number.Font()).Metrics;
    EXPECT_EQ(number.Caption(), "1");
    EXPECT_EQ(number.Width(), number_metrics.horizontalAdvance(QStringLiteral("1")));

    // On screen, the number is drawn in the window text colour on sky blue, within the label's box,
    // and the caption is too.
    const QImage screen = window.Driver().ScreenImage();
    // Counts pixels with a grey value below 80. The sky blue's is 195, so the background adds
    // nothing, and a glyph's smoothed edges count only where they are mostly ink. The floors
    // differ because one label holds a single digit and the other ten characters.
    const auto dark_pixels = [&screen](const TLabel& label) {
        int dark = 0;
        for (int y = label.Top(); y < label.Top() + label.Height(); ++y) {
            for (int x = label.Left(); x < label.Left() + label.Width(); ++x) dark += qGray(screen.pixel(x, y)) < 80;
        }
        return dark;
    };
    EXPECT_GT(dark_pixels(number), 10);
    EXPECT_GT(dark_pixels(caption), 100);
}

TEST(Window, EachMenuEntryRunsItsCommand) {
    struct Case {
        int entry;
        bool points_set, game_started, timer_enabled, terminated;
    };
    // The timer is already on in a new window, as the Settings row shows, and Set points turns it
    // off. The numbers are the entries' places in the menu bar, counted from 0.
    const Case cases[] = {
        {0, false, false, true, false},  // Start game before Set points: only the timer
        {1, false, false, false, false}, // Pause
        {2, false, false, true, false},  // Continue life
        {3, true, false, false, false},  // Set points
        {4, false, false, true, false},  // Settings: nothing
        {5, false, false, true, true},   // Exit game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new window for each row, so that no command starts from the state another one left.
        QtGameWindow window;
        if (c.entry == 1 || c.entry == 2) window.Driver().ChooseMenuEntry(1);  // from a paused timer
        // The timer is on from the start, so Continue life would pass without doing anything if
        // the Pause before it had not worked.
        if (c.entry == 2) {
            ASSERT_FALSE(window.form->Timer1.Enabled());
        }
        window.Driver().ChooseMenuEntry(c.entry);
        EXPECT_EQ(window.State().PointsSet == 1, c.points_set);
        EXPECT_EQ(window.State().GameStarted == 1, c.game_started);
        EXPECT_EQ(window.form->Timer1.Enabled(), c.timer_enabled);
        EXPECT_EQ(window.application.Terminated(), c.terminated);
    }
}

TEST(Window, TimerFailureShowsAModalErrorBoxAndTheProgramGoesOn) {
    QtGameWindow window;
    // Set points turns the timer off, so that Start game has to ask the clock for it anew, and the
    // refusal set next is met there.
    window.Driver().ChooseMenuEntry(3);
    window.clock.SetRefusing(true);
    QString title;
    QString text;
    QStringList buttons;
    bool was_modal = false;
    // Answers the box once it is up, as the user would.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        // Null while no modal window is up, and the cast gives null for one that isn't a message
        // box. Either way the timer fires again 5 ms later and looks once more.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        // Stopped before the click, so that the box is answered once. A timer still active after
        // the menu entry returns thus means that no box was found.
        answer.stop();
        was_modal = box->isModal();
        title = box->windowTitle();
        text = box->text();
        // Qt marks a button's shortcut letter with '&', and whether it does so can vary with the
        // platform, so "&OK" and "OK" are taken as the same.
        for (const QAbstractButton* button : box->buttons()) buttons << button->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    // Must be running before the entry is chosen: the box is up while ChooseMenuEntry runs, and
    // the test's next line is reached after the box has been answered.
    answer.start();
    window.Driver().ChooseMenuEntry(0);
    EXPECT_FALSE(answer.isActive()) << "no error box came up";
    EXPECT_TRUE(was_modal);
    EXPECT_EQ(title, QStringLiteral("life"));
    EXPECT_EQ(text, QStringLiteral("Not enough timers available."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    // The failed start must leave no trace: the game does not count as started though Start game
    // was chosen.
    EXPECT_EQ(window.State().GameStarted, 0);
    EXPECT_FALSE(window.form->Timer1.Running());
    // The program goes on: Pause and Continue life try again.
    window.clock.SetRefusing(false);
    window.Driver().ChooseMenuEntry(1);
    window.Driver().ChooseMenuEntry(2);
    EXPECT_TRUE(window.form->Timer1.Running());
}

TEST(Window, EachDrawingReachesTheScreen) {
    struct Case {
        const char* name;
        std::function<void(QtGameWindow&)> play;
        const char* reference;  // or null: the form's surface
    };
    const auto click = [](QtGameWindow& window, int column, int row) {
        QtDriver driver = window.Driver();
        driver.Press(CellCentre(column, row));
        driver.Release(CellCentre(column, row));
    };
    const Case cases[] = {
        {"Set points", [](QtGameWindow& window) { window.Driver().ChooseMenuEntry(3); }, "empty_board.ppm"},
        {"three live cells clicked in",
         [&](QtGameWindow& window) {
             window.Driver().ChooseMenuEntry(3);
             // Includes two opposite corners of the board, (0, 0) and (31, 24), where an error in
             // the cells' offset or count would show first.
             for (const auto& [c, r] : {std::pair{0, 0}, {31, 24}, {5, 7}}) click(window, c, r);
         },
         "live_black_outline.ppm"},
        {"a cell made dead again, then live cells drawn with the white pen",
         [&](QtGameWindow& window) {
             window.Driver().ChooseMenuEntry(3);
             // The clicks on (3, 3) make it live, dead and live again. Making it dead leaves the
             // white pen in use, so both cells that end up live, (3, 3) and (4, 3), get a white
             // outline.
             for (const auto& [c, r] : {std::pair{3, 3}, {3, 3}, {3, 3}, {4, 3}}) click(window, c, r);
         },
         "live_white_outline.ppm"},
        {"generations of a blinker, then Pause",
         [&](QtGameWindow& window) {
             window.Driver().ChooseMenuEntry(3);
             // A row of three turns into a column, (11, 4) to (11, 6), and back with each
             // generation, so cells are both drawn and wiped while the game runs.
             for (const auto& [c, r] : {std::pair{10, 5}, {11, 5}, {12, 5}}) click(window, c, r);
             window.Driver().ChooseMenuEntry(0);
             window.clock.Advance(1000);
             QtDriver::Settle();
             window.clock.Advance(500);
             QtDriver::Settle();
             window.Driver().ChooseMenuEntry(1);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtGameWindow window;
        c.play(window);
        const QImage screen = window.Driver().ScreenImage();
        if (c.reference != nullptr) {
            EXPECT_TRUE(ShowsReference(screen, *window.form, c.reference));
        }
        // Each check covers what the others can't: the reference that the drawing is right, the
        // surface that the screen is up to date with it, and the board that both match the game's
        // own state.
        EXPECT_TRUE(ShowsSurface(screen, *window.form));
        EXPECT_TRUE(ShowsBoard(screen, window.form->GameControl().Board));
    }
}

TEST(Window, TheBoardSurvivesBeingUncoveredMaximizedAndRestored) {
    QtGameWindow window;
    QtDriver driver = window.Driver();
    driver.ChooseMenuEntry(3);
    for (const auto& [c, r] : {std::pair{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}) {
        driver.Press(CellCentre(c, r));
        driver.Release(CellCentre(c, r));
    }
    driver.ChooseMenuEntry(0);
    window.clock.Advance(1000);
    driver.ChooseMenuEntry(1);  // paused with a glider, one generation on, on the board
    const LifeBoard& board = window.form->GameControl().Board;
    ASSERT_EQ(window.State().Generation, 1);
    // The clicked glider one generation on. For example, (0, 1) is born from (1, 0), (0, 2) and
    // (1, 2), while (1, 0) dies with (2, 1) as its one neighbour. Cells hold 0 or 1, so the sum is
    // 5 only if all five are live.
    ASSERT_EQ(board.At(0, 1) + board.At(2, 1) + board.At(1, 2) + board.At(2, 2) + board.At(1, 3), 5);
    const QImage before = driver.ScreenImage();
    ASSERT_TRUE(ShowsBoard(before, board));
    ASSERT_TRUE(ShowsSurface(before, *window.form));

    driver.Expose();
    // Whole images are compared here, labels included, since the same fonts drew both.
    EXPECT_EQ(driver.ScreenImage(), before);

    driver.Maximize();
    const QImage maximized = driver.ScreenImage();
    // Strictly larger, or there would be no area beyond the designed one for the comparison below
    // to look at.
    ASSERT_GT(maximized.width(), 677);
    ASSERT_GT(maximized.height(), 545);
    EXPECT_EQ(window.form->ClientWidth(), maximized.width());
    EXPECT_EQ(window.form->ClientHeight(), maximized.height());
    // The board where it was, and sky blue beyond the designed client area.
    EXPECT_TRUE(SameOutsideLabels(maximized, *window.form, maximized.width(), maximized.height(),
                                  [&before](int x, int y) {
                                      // The earlier image is 677 x 545, so it is read inside those
                                      // bounds alone: x = 676 comes from it, x = 677 must be sky
                                      // blue.
                                      return x < 677 && y < 545 ? PixelAt(before, x, y) : kSkyBlue;
                                  }));

    driver.Restore();
    EXPECT_EQ(window.Window().Client().size(), QSize(677, 545));
    EXPECT_EQ(driver.ScreenImage(), before);
}

TEST(Window, ClosingTheWindowEndsTheProgram) {
    QtGameWindow window;
    window.Driver().ChooseMenuEntry(3);
    window.Driver().ChooseMenuEntry(0);
    // Closed with the game started, the window must end the program just as Exit game does.
    window.Driver().RequestClose();
    EXPECT_TRUE(window.application.Terminated());
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear before weighting, as equal steps in sRGB values are not equal steps in light. The sky
// blue comes to about 0.57.
double Luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The order of the colours does not matter. The result runs from 1 for equal colours to 21 for
// black and white, and the added 0.05 keeps black from dividing by zero.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(LabelColours, TheCaptionStaysBlackOnSkyBlueUnderADarkPalette) {
    // The palette belongs to the whole application, so it is kept and put back for the tests that
    // follow. The checks below are EXPECT, not ASSERT, so a failed one still reaches the line that
    // restores it.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) dark.setColor(role, QColor(0x2a, 0x2e, 0x32));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, QColor(0xfc, 0xfc, 0xfc));
    // Set before the window is made, so that its labels are built under the dark palette. The
    // inner block destroys the window before the old palette returns.
    QApplication::setPalette(dark);
    {
        QtGameWindow window;
        const QImage screen = window.Driver().ScreenImage();
        const TLabel& caption = window.form->Label1;
        // Two pixels left of the caption's box, at half its height, where no glyph reaches.
        const QRgb sky = screen.pixel(caption.Left() - 2, caption.Top() + caption.Height() / 2);
        // The text's own colour: the pixel in the caption that differs most from the sky blue.
        QRgb ink = sky;
        // The ink starts as the sky blue, at contrast 1, so any other colour replaces it. If no
        // text was drawn it stays so, and the check below fails.
        for (int y = caption.Top(); y < caption.Top() + caption.Height(); ++y) {
            for (int x = caption.Left(); x < caption.Left() + caption.Width(); ++x) {
                if (Contrast(screen.pixel(x, y), sky) > Contrast(ink, sky)) ink = screen.pixel(x, y);
            }
        }
        // 4.5 is WCAG's minimum for normal text. Black on this sky blue gives about 12.3, while
        // the palette's near-white would give about 1.7, so a caption that took the palette's text
        // colour fails here.
        EXPECT_GE(Contrast(ink, sky), 4.5) << "the caption's ink " << std::hex << ink << " on " << sky;
        EXPECT_EQ(ink | 0xFF000000u, 0xFF000000u) << "the caption is not black";
    }
    QApplication::setPalette(before);
}

}  // namespace
