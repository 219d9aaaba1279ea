// The whole-window repaint after a pointer's arrival, against mutter's lost frames on X11: when
// it is due, that it repaints every widget of the window, and that it does nothing without an
// arrival, where the race cannot strike, and off X11.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/x11/arrival_repaint.h"
#include "qt_window_fixture.h"

namespace {

using Ms = ArrivalRepaintSchedule::Time;

struct Step {
    enum Kind { Arrival, Paint, Repainted } kind;
    int at_ms = 0;
};

struct ScheduleCase {
    const char* name;
    std::vector<Step> steps;
    std::optional<int> due_ms;  // none: no repaint due
};

const ScheduleCase kScheduleCases[] = {
    {"nothing", {}, std::nullopt},
    {"a paint without an arrival", {{Step::Paint, 50}}, std::nullopt},
    {"a repaint with none due", {{Step::Repainted, 50}}, std::nullopt},
    {"an arrival", {{Step::Arrival, 0}}, 100},
    {"the first repaint", {{Step::Arrival, 0}, {Step::Repainted, 100}}, 300},
    {"the second", {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}}, 1000},
    {"the last", {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Repainted, 1000}},
     std::nullopt},
    {"a paint soon after an arrival", {{Step::Arrival, 0}, {Step::Paint, 30}}, 130},
    {"a paint at the watch's last moment", {{Step::Arrival, 0}, {Step::Paint, 500}}, 600},
    {"a paint after the watch", {{Step::Arrival, 0}, {Step::Paint, 501}}, 100},
    {"a paint between the repaints starts them again",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Paint, 200}}, 300},
    {"and its second after it",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Paint, 200}, {Step::Repainted, 300}}, 500},
    {"a paint soon after the last repaint gets one more",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Repainted, 1000}, {Step::Paint, 1100}},
     1200},
    {"a paint long after the last repaint",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Repainted, 1000}, {Step::Paint, 1400}},
     std::nullopt},
    {"a paint after the watch, soon after a repaint, comes before the sequence's next",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Paint, 550}}, 650},
    {"and the sequence goes on after it",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Paint, 550}, {Step::Repainted, 650}},
     1000},
    {"a game at its pace: a generation after the follow-up's repaint is left alone",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Repainted, 1000}, {Step::Paint, 1010},
      {Step::Repainted, 1110}, {Step::Paint, 1510}},
     std::nullopt},
    {"follow-ups a few times at most",
     {{Step::Arrival, 0}, {Step::Repainted, 100}, {Step::Repainted, 300}, {Step::Repainted, 1000}, {Step::Paint, 1100},
      {Step::Repainted, 1200}, {Step::Paint, 1250}, {Step::Repainted, 1350}, {Step::Paint, 1400}, {Step::Repainted, 1500},
      {Step::Paint, 1550}, {Step::Repainted, 1650}, {Step::Paint, 1700}},
     std::nullopt},
    {"a second arrival renews the watch",
     {{Step::Arrival, 0}, {Step::Arrival, 400}, {Step::Repainted, 500}, {Step::Paint, 800}}, 900},
    {"paints one after another", {{Step::Arrival, 0}, {Step::Paint, 40}, {Step::Paint, 80}, {Step::Paint, 120}}, 220},
};

TEST(ArrivalRepaintSchedule, DueAtEachDelayAfterAnArrivalAndAfterPaintsWithinItsWatch) {
    for (const ScheduleCase& c : kScheduleCases) {
        SCOPED_TRACE(c.name);
        ArrivalRepaintSchedule schedule;
        for (const Step& step : c.steps) {
            const Ms at{step.at_ms};
            switch (step.kind) {
                case Step::Arrival: schedule.Arrived(at); break;
                case Step::Paint: schedule.Painted(at); break;
                case Step::Repainted: schedule.Repainted(at); break;
            }
        }
        if (c.due_ms) {
            ASSERT_TRUE(schedule.Due().has_value());
            EXPECT_EQ(schedule.Due()->count(), *c.due_ms);
        } else {
            EXPECT_FALSE(schedule.Due().has_value()) << "due at " << schedule.Due()->count();
        }
    }
}

// Runs the event loop for this long.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A widget's paint events, each with when it came (ms of the recorder's clock).
class Paints final : public QObject {
public:
    Paints(QWidget& widget, const QElapsedTimer& clock) : widget_(widget), clock_(clock) {
        widget.installEventFilter(this);
    }
    // How many of them painted the whole widget, and when the first of those came.
    int Whole() const { return static_cast<int>(whole_at_.size()); }
    std::optional<qint64> FirstWholeAt() const {
        return whole_at_.empty() ? std::nullopt : std::optional(whole_at_.front());
    }
    int All() const { return all_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++all_;
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            if ((QRegion(widget_.rect()) - region).isEmpty()) whole_at_.push_back(clock_.elapsed());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& widget_;
    const QElapsedTimer& clock_;
    std::vector<qint64> whole_at_;
    int all_ = 0;
};

// Shorter than the window's own, for a quick test: the schedule's table tests those.
constexpr ArrivalRepaintSchedule::Delays kTestDelays{Ms{60}, Ms{120}, Ms{180}};
constexpr Ms kTestWatch{300};
constexpr Ms kTestExposure{50};

// A game window, watched by a repaint of the test's own whose race is possible as the test says
// (the window's own one does nothing here: the offscreen platform is not X11).
struct Watched {
    explicit Watched(bool race_possible)
        : repaint(
              [this, race_possible] {
                  ++asked;
                  return race_possible;
              },
              ArrivalRepaintSchedule(kTestDelays, kTestWatch, kTestExposure)) {
        clock.start();
        repaint.Watch(Top());
    }
    FormWindow& Top() const { return window.Window().Window(); }
    QWindow& Native() const { return *Top().windowHandle(); }

    QtGameWindow window;
    QElapsedTimer clock;
    int asked = 0;
    ArrivalRepaint repaint;
    Paints client{window.Window().Client(), clock};
    Paints menu{*Top().menuBar(), clock};
};

// What the window system hands the native window as the pointer arrives, clicks, or the window
// takes the focus; a press where the game does nothing with it (right of the board).
struct ArrivalCase {
    const char* name;
    std::function<void(QWindow&, QWidget&)> send;
};

void SendPressAndRelease(QWindow& native, QWidget& top) {
    const QPointF point(670, top.height() - 60);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, point, top.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&native, &event);
    }
}

const ArrivalCase kArrivals[] = {
    {"the pointer comes into the window",
     [](QWindow& native, QWidget&) {
         QEnterEvent enter(QPointF(300, 300), QPointF(300, 300), QPointF(300, 300));
         QCoreApplication::sendEvent(&native, &enter);
     }},
    {"a click", SendPressAndRelease},
    {"the window takes the focus",
     [](QWindow& native, QWidget&) {
         QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
         QCoreApplication::sendEvent(&native, &focus);
     }},
};

TEST(ArrivalRepaint, RepaintsTheWholeWindowAtEachDelayAfterAnArrival) {
    for (const ArrivalCase& c : kArrivals) {
        SCOPED_TRACE(c.name);
        Watched watched(true);
        QtDriver::Settle();
        const int client_before = watched.client.Whole();
        const int menu_before = watched.menu.Whole();
        const qint64 sent_at = watched.clock.elapsed();
        c.send(watched.Native(), watched.Top());
        RunFor(static_cast<int>(kTestDelays.back().count()) + 200);
        EXPECT_GE(watched.asked, 1);
        // Each widget of the window painted whole at each delay, and not before the first; its
        // own paints open no watch of their own (the repaints would go on).
        EXPECT_EQ(watched.client.Whole() - client_before, 3);
        EXPECT_EQ(watched.menu.Whole() - menu_before, 3);
        ASSERT_TRUE(watched.client.FirstWholeAt().has_value());
        EXPECT_GE(*watched.client.FirstWholeAt() - sent_at, kTestDelays.front().count() - 1);
    }
}

TEST(ArrivalRepaint, RepaintsAgainAfterAPaintWithinTheWatch) {
    Watched watched(true);
    QtDriver::Settle();
    QElapsedTimer since_press;
    SendPressAndRelease(watched.Native(), watched.Top());
    since_press.start();
    RunFor(90);  // the arrival's first repaint done
    ASSERT_EQ(watched.client.Whole(), 1);
    // What a click draws within the watch: a cell's box, as Set points or a click on a cell paint.
    // It starts the repaints again from itself: three more, in place of the arrival's other two.
    ASSERT_LT(since_press.elapsed(), kTestWatch.count() - 50) << "the machine too slow for this test";
    watched.window.Window().Client().update(QRect(16, 16, 18, 18));
    RunFor(static_cast<int>(kTestDelays.back().count()) + 150);
    EXPECT_EQ(watched.client.Whole(), 4);
    EXPECT_EQ(watched.menu.Whole(), 4);
    // Past the watch, and long enough after the last repaint, a paint is left alone.
    ASSERT_GT(since_press.elapsed(), kTestWatch.count() + kTestExposure.count());
    watched.window.Window().Client().update(QRect(16, 16, 18, 18));
    RunFor(static_cast<int>(kTestDelays.back().count()) + 100);
    EXPECT_EQ(watched.client.Whole(), 4);
}

TEST(ArrivalRepaint, NothingWithoutAnArrivalOrWhereTheRaceCannotStrike) {
    {
        SCOPED_TRACE("no arrival: paints of the game's own, and time");
        Watched watched(true);
        QtDriver::Settle();
        const int paints = watched.client.All();
        watched.window.Window().Client().update(QRect(16, 16, 18, 18));
        RunFor(300);
        EXPECT_EQ(watched.asked, 0) << "nothing is asked while no pointer arrives";
        EXPECT_EQ(watched.client.All() - paints, 1) << "only the game's own paint";
        EXPECT_EQ(watched.menu.Whole(), 0);
    }
    for (const ArrivalCase& c : kArrivals) {
        SCOPED_TRACE(std::string("the race impossible, ") + c.name);
        Watched watched(false);
        QtDriver::Settle();
        const int menu_paints = watched.menu.All();
        c.send(watched.Native(), watched.Top());
        RunFor(300);
        EXPECT_GE(watched.asked, 1);
        EXPECT_EQ(watched.menu.All(), menu_paints) << "no repaint";
    }
}

TEST(ArrivalRepaint, OffX11TheWindowsOwnDoesNothing) {
    EXPECT_FALSE(MutterMayLoseFrames()) << "the offscreen platform is not X11";
    for (const ArrivalCase& c : kArrivals) {
        SCOPED_TRACE(c.name);
        QtGameWindow window;
        QElapsedTimer clock;
        clock.start();
        FormWindow& top = window.Window().Window();
        Paints menu(*top.menuBar(), clock);
        c.send(*top.windowHandle(), top);
        RunFor(300);
        EXPECT_EQ(menu.All(), 0) << "the menu bar repainted";
    }
}

}  // namespace
