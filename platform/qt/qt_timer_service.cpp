#include "platform/qt/qt_timer_service.h"

#include <QTimerEvent>

TimerService::Handle QtTimerService::Start(int interval_ms, std::function<void()> tick) {
    // The default coarse timers may come up to 5 % late.
    const int id = startTimer(interval_ms, Qt::PreciseTimer);
    if (id != 0) ticks_[id] = std::move(tick);
    return id;
}

void QtTimerService::Stop(Handle handle) {
    if (ticks_.erase(handle) != 0) killTimer(handle);
}

void QtTimerService::timerEvent(QTimerEvent* event) {
    const auto found = ticks_.find(event->timerId());
    if (found == ticks_.end()) return;
    // The tick may stop this very timer: call a copy.
    const std::function<void()> tick = found->second;
    tick();
}
