// Qt's timers under the timer component: they tick, stop from within a tick, and restart.
#include <algorithm>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "platform/qt/qt_timer_service.h"
#include "platform/timer.h"

namespace {

// Runs Qt's loop until the condition holds or ten seconds pass.
bool RunUntil(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

TEST(QtTimerService, TicksInOrderAndStopsFromWithinATick) {
    QtTimerService service;
    std::vector<char> ticks;
    TimerService::Handle slow = 0;
    const TimerService::Handle fast = service.Start(5, [&] { ticks.push_back('f'); });
    slow = service.Start(40, [&] {
        ticks.push_back('s');
        service.Stop(slow);
    });
    ASSERT_NE(fast, 0);
    ASSERT_NE(slow, 0);
    ASSERT_TRUE(RunUntil([&] { return std::count(ticks.begin(), ticks.end(), 'f') >= 12; }));
    service.Stop(fast);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 's'), 1);
    // The fast one came several times before the slow one's single tick.
    EXPECT_GE(std::find(ticks.begin(), ticks.end(), 's') - ticks.begin(), 3);
    EXPECT_EQ(service.Start(0, [] {}), 0);
}

TEST(QtTimerService, UnderATimerANewIntervalRestartsIt) {
    QtTimerService service;
    TTimer timer(service);
    int ticks = 0;
    QElapsedTimer since_start;
    qint64 first_gap = -1;
    timer.SetInterval(30);
    since_start.start();
    timer.SetOnTimer([&] {
        if (++ticks == 1) {
            first_gap = since_start.elapsed();
            timer.SetInterval(10);
        }
    });
    ASSERT_TRUE(RunUntil([&] { return ticks >= 5; }));
    EXPECT_GE(first_gap, 30);  // never early
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
}

}  // namespace
