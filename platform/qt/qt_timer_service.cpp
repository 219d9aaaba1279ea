#include "platform/qt/qt_timer_service.h"

#include <algorithm>
#include <thread>

#include <QTimerEvent>

namespace {
// How long before a tick is due Qt is asked to wake the loop.
constexpr auto kLead = std::chrono::milliseconds(3);
}  // namespace

bool QtTimerService::Arm(Timer& timer) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timer.due - kLead - Clock::now());
    timer.qt_timer = startTimer(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)),
                                Qt::PreciseTimer);
    return timer.qt_timer != 0;
}

TimerService::Handle QtTimerService::Start(int interval_ms, std::function<void()> tick) {
    if (interval_ms <= 0) return 0;
    Timer timer{std::chrono::milliseconds(interval_ms), Clock::now() + std::chrono::milliseconds(interval_ms),
                std::move(tick)};
    if (!Arm(timer)) return 0;
    const Handle handle = ++last_handle_;
    timers_.emplace(handle, std::move(timer));
    return handle;
}

void QtTimerService::Stop(Handle handle) {
    const auto found = timers_.find(handle);
    if (found == timers_.end()) return;
    killTimer(found->second.qt_timer);
    timers_.erase(found);
}

void QtTimerService::timerEvent(QTimerEvent* event) {
    const auto found = std::find_if(timers_.begin(), timers_.end(),
                                    [&](const auto& entry) { return entry.second.qt_timer == event->timerId(); });
    if (found == timers_.end()) return;
    Timer& timer = found->second;
    killTimer(timer.qt_timer);
    std::this_thread::sleep_until(timer.due);

    const Clock::time_point now = Clock::now();
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;
    // Armed again before the tick runs, so that the tick may stop or restart it.
    const std::function<void()> tick = timer.tick;
    if (!Arm(timer)) timers_.erase(found);
    tick();
}
