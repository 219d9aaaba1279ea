#pragma once

#include <functional>
#include <map>

#include <QObject>

#include "platform/timer_service.h"

// System timers from Qt's event loop, precise to the millisecond.
class QtTimerService final : public QObject, public TimerService {
public:
    Handle Start(int interval_ms, std::function<void()> tick) override;
    void Stop(Handle handle) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<int, std::function<void()>> ticks_;
};
