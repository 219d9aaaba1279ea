// The game's window on Qt's offscreen platform: its description, menu bar, labels, error box,
// and a picture that survives being uncovered, maximized and restored.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"
#include "reference.h"

namespace {

constexpr unsigned kSkyBlue = 0xFFA6CAF0;

// The board's pixels of a snapshot against the empty board, or the first difference.
::testing::AssertionResult ShowsEmptyBoard(const QImage& snapshot) {
    const reference::Picture expected = reference::LoadPpm(reference::Path("empty_board.ppm"));
    for (int y = 0; y < 515; ++y) {
        for (int x = 0; x < expected.Width; ++x) {
            const unsigned want = expected.Pixels[static_cast<std::size_t>(y) * expected.Width + x];
            if (PixelAt(snapshot, x, y) != want) {
                return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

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

    // Sky blue wherever nothing is drawn: everywhere but the caption label.
    const QImage snapshot = window.Driver().Snapshot();
    const PixelRect label = window.form->Label1.Bounds();
    int other = 0;
    for (int y = 0; y < 545; ++y) {
        for (int x = 0; x < 677; ++x) {
            const bool on_label = x >= label.Left && x < label.Right && y >= label.Top && y < label.Bottom;
            if (!on_label && PixelAt(snapshot, x, y) != kSkyBlue) ++other;
        }
    }
    EXPECT_EQ(other, 0);
}

TEST(Window, MenuBarHasSixEntriesAllVisibleWithinTheWindow) {
    QtGameWindow window;
    QMenuBar& bar = window.Window().MenuBar();
    EXPECT_FALSE(bar.isNativeMenuBar());
    const QStringList expected = {
        QStringLiteral("    Начать игру       "),   QStringLiteral("    Пауза    "),
        QStringLiteral("    Продолжить жизнь    "), QStringLiteral("    Задать точки    "),
        QStringLiteral("    Настройка    "),        QStringLiteral("    Выход из игры        "),
    };
    const QList<QAction*> actions = bar.actions();
    ASSERT_EQ(actions.size(), expected.size());
    int previous_right = -1;
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text(), expected[i]);
        EXPECT_TRUE(actions[i]->shortcut().isEmpty());
        EXPECT_EQ(actions[i]->menu(), nullptr);
        const QRect box = bar.actionGeometry(actions[i]);
        EXPECT_FALSE(box.isEmpty());
        EXPECT_GT(box.left(), previous_right);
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

    const QFont caption_font = QtBackend::ToQFont(caption.Font());
    const QFontMetrics metrics(caption_font);
    EXPECT_EQ(caption.Width(), metrics.horizontalAdvance(QStringLiteral("Поколение:")));
    EXPECT_EQ(caption.Height(), metrics.height());
    // With Times New Roman's metrics (Liberation Serif) the caption is 96 x 22.
    if (QFontInfo(caption_font).family() == QStringLiteral("Liberation Serif")) {
        EXPECT_EQ(caption.Width(), 96);
        EXPECT_EQ(caption.Height(), 22);
        EXPECT_EQ(number.Width(), 5);  // empty: one blank
    } else {
        ADD_FAILURE() << "Times New Roman is given as " << QFontInfo(caption_font).family().toStdString()
                      << "; install fonts-liberation";
    }
    EXPECT_EQ(number.Left(), 320);
    EXPECT_EQ(number.Caption(), "");

    window.Driver().ChooseMenuEntry(3);
    window.Driver().ChooseMenuEntry(0);
    window.clock.Advance(1000);
    QtDriver::Settle();
    const QFontMetrics number_metrics(QtBackend::ToQFont(number.Font()));
    EXPECT_EQ(number.Caption(), "1");
    EXPECT_EQ(number.Width(), number_metrics.horizontalAdvance(QStringLiteral("1")));

    // The number is drawn in the window text colour on sky blue, within the label's box.
    const QImage snapshot = window.Driver().Snapshot();
    int dark = 0;
    for (int y = number.Top(); y < number.Top() + number.Height(); ++y) {
        for (int x = number.Left(); x < number.Left() + number.Width(); ++x) {
            if (qGray(snapshot.pixel(x, y)) < 80) ++dark;
        }
    }
    EXPECT_GT(dark, 10);
}

TEST(Window, EachMenuEntryRunsItsCommand) {
    struct Case {
        int entry;
        bool points_set, game_started, timer_enabled, terminated;
    };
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
        QtGameWindow window;
        if (c.entry == 1 || c.entry == 2) window.Driver().ChooseMenuEntry(1);  // from a paused timer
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
    window.Driver().ChooseMenuEntry(3);
    window.clock.SetRefusing(true);
    QString title;
    QString text;
    QStringList buttons;
    bool was_modal = false;
    // Answers the box once it is up, as the user would.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        answer.stop();
        was_modal = box->isModal();
        title = box->windowTitle();
        text = box->text();
        for (const QAbstractButton* button : box->buttons()) buttons << button->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    window.Driver().ChooseMenuEntry(0);
    EXPECT_FALSE(answer.isActive()) << "no error box came up";
    EXPECT_TRUE(was_modal);
    EXPECT_EQ(title, QStringLiteral("life"));
    EXPECT_EQ(text, QStringLiteral("Not enough timers available."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(window.State().GameStarted, 0);
    EXPECT_FALSE(window.form->Timer1.Running());
    // The program goes on: Pause and Continue life try again.
    window.clock.SetRefusing(false);
    window.Driver().ChooseMenuEntry(1);
    window.Driver().ChooseMenuEntry(2);
    EXPECT_TRUE(window.form->Timer1.Running());
}

TEST(Window, TheBoardSurvivesBeingUncoveredMaximizedAndRestored) {
    QtGameWindow window;
    QtDriver driver = window.Driver();
    driver.ChooseMenuEntry(3);
    LifeBoard& board = window.form->GameControl().Board;
    for (const auto& [c, r] : {std::pair{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}) board.At(c, r) = 1;
    driver.ChooseMenuEntry(0);
    window.clock.Advance(1000);
    driver.ChooseMenuEntry(1);  // paused with live cells on the board
    QtDriver::Settle();
    const QImage before = driver.Snapshot();
    EXPECT_NE(before.copy(0, 0, 677, 515), QImage());

    driver.Expose();
    EXPECT_EQ(driver.Snapshot(), before);

    driver.Maximize();
    const QImage maximized = driver.Snapshot();
    ASSERT_GT(maximized.width(), 677);
    ASSERT_GT(maximized.height(), 545);
    EXPECT_EQ(maximized.copy(0, 0, 677, 515), before.copy(0, 0, 677, 515));
    for (const QPoint point : {QPoint(maximized.width() - 1, 10), QPoint(700, maximized.height() - 1),
                               QPoint(maximized.width() - 1, maximized.height() - 1)}) {
        EXPECT_EQ(PixelAt(maximized, point.x(), point.y()), kSkyBlue);
    }
    EXPECT_EQ(window.form->ClientWidth(), maximized.width());

    driver.Restore();
    EXPECT_EQ(window.Window().Client().size(), QSize(677, 545));
    EXPECT_EQ(driver.Snapshot(), before);
}

TEST(Window, SetPointsShowsTheEmptyBoard) {
    QtGameWindow window;
    window.Driver().ChooseMenuEntry(3);
    QtDriver::Settle();
    EXPECT_TRUE(ShowsEmptyBoard(window.Driver().Snapshot()));
}

TEST(Window, ClosingTheWindowEndsTheProgram) {
    QtGameWindow window;
    window.Driver().ChooseMenuEntry(3);
    window.Driver().ChooseMenuEntry(0);
    window.Driver().RequestClose();
    EXPECT_TRUE(window.application.Terminated());
}

}  // namespace
