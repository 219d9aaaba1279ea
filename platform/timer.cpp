#include "platform/timer.h"

#include "platform/application.h"

namespace {
constexpr const char* kNoTimers = "Not enough timers available";
}  // namespace

TTimer::~TTimer() {
    if (handle_ != 0) service_.Stop(handle_);
}

void TTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
    on_timer_ = std::move(handler);
    RaiseEvent([this] { UpdateTimer(); });
}

void TTimer::UpdateTimer() {
    if (handle_ != 0) {
        service_.Stop(handle_);
        handle_ = 0;
    }
    if (!enabled_ || interval_ <= 0 || !on_timer_) return;
    handle_ = service_.Start(interval_, [this] { Tick(); }, [this] { Lost(); });
    if (handle_ == 0) throw EOutOfResources(kNoTimers);
}

void TTimer::Tick() {
    RaiseEvent(on_timer_);
}

void TTimer::Lost() {
    // As when no timer could be had on a change: counted as stopped, and reported as the loop
    // reports what an event raises.
    handle_ = 0;
    RaiseEvent([] { throw EOutOfResources(kNoTimers); });
}
