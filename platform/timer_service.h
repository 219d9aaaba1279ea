#pragma once

#include <functional>

// Where timers get their system timer from: the window system, or a clock a test drives.
class TimerService {
public:
    using Handle = int;  // 0: no timer could be had
    // tick runs at every interval. lost runs, after a tick, if the window system could not give
    // the timer its next turn: the timer is gone then, as if stopped.
    virtual Handle Start(int interval_ms, std::function<void()> tick, std::function<void()> lost) = 0;
    virtual void Stop(Handle handle) = 0;
    virtual ~TimerService() = default;
};
