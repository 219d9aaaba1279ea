#include "virtual_clock.h"

#include <algorithm>

TimerService::Handle VirtualClock::Start(int interval_ms, std::function<void()> tick, std::function<void()>) {
    if (refusing_) return 0;
    const Handle handle = ++last_handle_;
    const std::int64_t interval = std::max(interval_ms, 1);
    timers_.emplace(handle, Timer{interval, now_ + interval, std::move(tick)});
    return handle;
}

void VirtualClock::Stop(Handle handle) { timers_.erase(handle); }

void VirtualClock::Advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
    for (;;) {
        // Handles grow with start order, so the first earliest one is the one started first.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == timers_.end()) break;
        now_ = next->second.due;
        next->second.due += next->second.interval;
        // The tick may stop or start timers, this one included: call a copy.
        const std::function<void()> tick = next->second.tick;
        tick();
    }
    now_ = target;
}
