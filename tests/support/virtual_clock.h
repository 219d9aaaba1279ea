#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/timer_service.h"

// Time that passes only when told to. Due ticks fire in time order, one at a time;
// ticks due at the same moment fire in the order their timers were started.
class VirtualClock final : public TimerService {
public:
    // Its timers are never lost: each tick is due at a moment the clock reaches exactly.
    Handle Start(int interval_ms, std::function<void()> tick, std::function<void()> lost) override;
    void Stop(Handle handle) override;

    void Advance(std::int64_t ms);
    std::int64_t Now() const { return now_; }

    // While refusing, Start hands out no timer.
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    bool Active(Handle handle) const { return timers_.count(handle) != 0; }
    std::size_t ActiveCount() const { return timers_.size(); }

private:
    struct Timer {
        std::int64_t interval;
        std::int64_t due;
        std::function<void()> tick;
    };

    std::int64_t now_ = 0;
    Handle last_handle_ = 0;
    bool refusing_ = false;
    std::map<Handle, Timer> timers_;
};
