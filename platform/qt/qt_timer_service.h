#pragma once

#include <chrono>
#include <functional>
#include <map>

#include <QObject>

#include "platform/timer_service.h"

class QSocketNotifier;

// System timers that wake Qt's event loop at the moment a tick is due, to a few microseconds: each
// timer is a timerfd on the monotonic clock, set to an absolute deadline and watched by the loop.
// Nothing sleeps or spins on the window's thread, and a stopped timer wakes nothing. Ticks keep
// their schedule; one that comes too late for its turn is not made up for (the next is due a full
// interval after it), as the window system's timers do.
class QtTimerService : public TimerService {
public:
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the timerfds'

    QtTimerService();
    ~QtTimerService() override;
    QtTimerService(const QtTimerService&) = delete;
    QtTimerService& operator=(const QtTimerService&) = delete;

    Handle Start(int interval_ms, std::function<void()> tick, std::function<void()> lost) override;
    void Stop(Handle handle) override;

protected:
    // Sets a system timer to fire once at due; false if the system refuses. Every arming, the
    // first and the one after each tick, comes here.
    virtual bool Arm(int timer_fd, Clock::time_point due);

private:
    struct Timer {
        Clock::duration interval;
        Clock::time_point due;
        std::function<void()> tick;
        std::function<void()> lost;
        int fd = -1;
        QSocketNotifier* notifier = nullptr;  // a child of owner_
    };

    void Fire(Handle handle);
    void Release(Timer& timer);

    QObject owner_;  // parent of the notifiers, so that none outlives the service
    Handle last_handle_ = 0;
    std::map<Handle, Timer> timers_;
};
