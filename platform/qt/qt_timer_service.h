#pragma once

#include <chrono>
#include <functional>
#include <map>

#include <QObject>

#include "platform/timer_service.h"

// System timers from Qt's event loop, on time to a fraction of a millisecond: Qt wakes the loop
// a little before a tick is due (its own timers round their waits up to whole milliseconds and
// come 1 to 2 ms late), and the rest is slept precisely. Ticks keep their schedule; one that
// comes too late for its turn is not made up for, as the window system's timers do.
class QtTimerService final : public QObject, public TimerService {
public:
    Handle Start(int interval_ms, std::function<void()> tick) override;
    void Stop(Handle handle) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::duration interval;
        Clock::time_point due;
        std::function<void()> tick;
        int qt_timer = 0;
    };

    bool Arm(Timer& timer);

    Handle last_handle_ = 0;
    std::map<Handle, Timer> timers_;
};
