#pragma once

#include <functional>

// Where timers get their system timer from: the window system, or a clock a test drives.
class TimerService {
public:
    using Handle = int;  // 0: no timer could be had
    virtual Handle Start(int interval_ms, std::function<void()> tick) = 0;
    virtual void Stop(Handle handle) = 0;
    virtual ~TimerService() = default;
};
