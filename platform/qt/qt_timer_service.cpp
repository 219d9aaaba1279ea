#include "platform/qt/qt_timer_service.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

#include <QSocketNotifier>

namespace {

timespec ToTimespec(QtTimerService::Clock::time_point moment) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((since_epoch - seconds).count())};
}

}  // namespace

QtTimerService::QtTimerService() = default;

QtTimerService::~QtTimerService() {
    for (auto& [handle, timer] : timers_) Release(timer);
}

bool QtTimerService::Arm(int timer_fd, Clock::time_point due) {
    itimerspec setting{};
    setting.it_value = ToTimespec(due);
    // A zero deadline would disarm the timer; the clock's own start is long past anyway.
    if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
    return timerfd_settime(timer_fd, TFD_TIMER_ABSTIME, &setting, nullptr) == 0;
}

TimerService::Handle QtTimerService::Start(int interval_ms, std::function<void()> tick, std::function<void()> lost) {
    if (interval_ms <= 0) return 0;
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return 0;  // out of descriptors: no system timer to be had
    const auto interval = std::chrono::milliseconds(interval_ms);
    Timer timer{interval, Clock::now() + interval, std::move(tick), std::move(lost), fd};
    if (!Arm(fd, timer.due)) {
        close(fd);
        return 0;
    }
    const Handle handle = ++last_handle_;
    timer.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &owner_);
    QObject::connect(timer.notifier, &QSocketNotifier::activated, &owner_, [this, handle] { Fire(handle); });
    timers_.emplace(handle, std::move(timer));
    return handle;
}

void QtTimerService::Stop(Handle handle) {
    const auto found = timers_.find(handle);
    if (found == timers_.end()) return;
    Release(found->second);
    timers_.erase(found);
}

void QtTimerService::Release(Timer& timer) {
    // Stop may come from the timer's own tick, inside its notifier's signal: the notifier goes
    // once the loop is back. Disabled, it no longer watches the descriptor, which closes now.
    timer.notifier->setEnabled(false);
    timer.notifier->deleteLater();
    close(timer.fd);
}

void QtTimerService::Fire(Handle handle) {
    const auto found = timers_.find(handle);
    if (found == timers_.end()) return;
    Timer& timer = found->second;
    std::uint64_t expirations = 0;
    if (read(timer.fd, &expirations, sizeof expirations) != sizeof expirations) return;  // not yet due

    const Clock::time_point now = Clock::now();
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;  // late past its next turn: no catching up
    // Armed again before the tick runs, so that the tick may stop or restart it.
    const bool armed = Arm(timer.fd, timer.due);
    const std::function<void()> tick = timer.tick;
    tick();
    if (armed) return;
    // No next turn could be had. Unless the tick stopped or restarted it, the timer is gone.
    const auto still = timers_.find(handle);
    if (still == timers_.end()) return;
    const std::function<void()> lost = still->second.lost;
    Release(still->second);
    timers_.erase(still);
    if (lost) lost();
}
