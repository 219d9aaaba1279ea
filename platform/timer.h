#pragma once

#include <functional>
#include <stdexcept>

#include "platform/timer_service.h"

// Raised when the window system has no timer left to give.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TTimer {
public:
    explicit TTimer(TimerService& service) : service_(service) {}
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);  // same value: nothing happens
    int Interval() const { return interval_; }
    void SetInterval(int ms);  // new value: restart with the full interval
    // Attaching the handler is part of making the form that holds the timer, before any event
    // runs: a timer that cannot be had then is reported as an event's error is (the form is
    // made all the same), not raised.
    void SetOnTimer(std::function<void()> handler);

    // Whether a system timer is ticking for it now. When none can be had, on a change or for the
    // next tick, it stays Enabled but stopped until Enabled or Interval change again.
    bool Running() const { return handle_ != 0; }

private:
    void UpdateTimer();  // the one place that stops and (re)starts
    void Tick();
    void Lost();

    TimerService& service_;
    bool enabled_ = true;
    int interval_ = 1000;
    std::function<void()> on_timer_;
    TimerService::Handle handle_ = 0;
};
