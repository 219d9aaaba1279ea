// The timer component's rules, and the virtual clock under it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless_backend.h"
#include "platform/application.h"
#include "platform/timer.h"

namespace {

struct TimerRig {
    // The clock comes before the timer so that it is destroyed after it: a dying timer still stops
    // its system timer on this clock.
    VirtualClock clock;
    TTimer timer{clock};
    std::vector<std::int64_t> ticks;
    // Attaching the handler is what starts the timer, so it is a step of its own and a test can
    // let time pass first. The handler holds `this`, so the rig must stay where it is.
    void Handle() {
        timer.SetOnTimer([this] { ticks.push_back(clock.Now()); });
    }
};

TEST(TTimer, DefaultsAndStart) {
    TimerRig rig;
    EXPECT_TRUE(rig.timer.Enabled());
    EXPECT_EQ(rig.timer.Interval(), 1000);
    EXPECT_FALSE(rig.timer.Running());  // no handler yet
    rig.clock.Advance(500);
    rig.Handle();
    EXPECT_TRUE(rig.timer.Running());
    // The interval counts from the handler's arrival at 500, not from the timer's making: ticks
    // come at 1500 and 2500, the second exactly where this advance ends.
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.ticks, (std::vector<std::int64_t>{1500, 2500}));
}

TEST(TTimer, ChangesAgainstTheRules) {
    struct Case {
        const char* name;
        void (*change)(TTimer&);
        std::vector<std::int64_t> expected;  // ticks up to 2000 ms, change made at 300 ms
    };
    // A change that takes effect at 300 starts the count again from there. With 500 that gives
    // 800, 1300 and 1800; off and on with 1000 gives 1300, and the next, 2300, is past the end.
    const Case cases[] = {
        {"same Enabled: nothing", [](TTimer& t) { t.SetEnabled(true); }, {1000, 2000}},
        {"same Interval: nothing", [](TTimer& t) { t.SetInterval(1000); }, {1000, 2000}},
        {"new Interval: the full interval from now", [](TTimer& t) { t.SetInterval(500); }, {800, 1300, 1800}},
        {"off and on: the full interval from now", [](TTimer& t) { t.SetEnabled(false); t.SetEnabled(true); }, {1300}},
        {"off", [](TTimer& t) { t.SetEnabled(false); }, {}},
        {"interval 0 stops it", [](TTimer& t) { t.SetInterval(0); }, {}},
        {"no handler stops it", [](TTimer& t) { t.SetOnTimer(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimerRig rig;
        rig.Handle();
        rig.clock.Advance(300);
        c.change(rig.timer);
        // 300 + 1700 ends at 2000 exactly, and a tick due at the very end of an advance still
        // fires.
        rig.clock.Advance(1700);
        EXPECT_EQ(rig.ticks, c.expected);
    }
}

TEST(TTimer, ANewIntervalSetInItsOwnTickCountsFromThatTick) {
    VirtualClock clock;
    TTimer timer(clock);
    std::vector<std::int64_t> ticks;
    timer.SetOnTimer([&] {
        ticks.push_back(clock.Now());
        // Only the first tick changes anything: it replaces the running timer with one of 500 ms
        // from 1000. Later ticks set the same value, which leaves the timer alone, so it goes on
        // at 1500, 2000 and 2500.
        timer.SetInterval(500);
    });
    clock.Advance(2600);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 1500, 2000, 2500}));
    // The replaced timer must be gone, not ticking beside the new one.
    EXPECT_EQ(clock.ActiveCount(), 1u);
}

TEST(TTimer, WithoutASystemTimerTheValueStaysAndTheTimerStaysStopped) {
    TimerRig rig;
    rig.Handle();
    // Refused only after the handler is attached, so there is a running timer for SetInterval to
    // stop before its request for a new one fails.
    rig.clock.SetRefusing(true);
    try {
        rig.timer.SetInterval(700);
        FAIL() << "no error raised";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
    // The new interval is kept although the call threw, and the timer stays enabled; only Running
    // tells that nothing ticks.
    EXPECT_EQ(rig.timer.Interval(), 700);
    EXPECT_TRUE(rig.timer.Enabled());
    EXPECT_FALSE(rig.timer.Running());
    EXPECT_EQ(rig.clock.ActiveCount(), 0u);  // the old timer was stopped

    rig.clock.SetRefusing(false);
    EXPECT_NO_THROW(rig.timer.SetInterval(700));  // the same value does not ask again
    EXPECT_NO_THROW(rig.timer.SetEnabled(true));
    EXPECT_FALSE(rig.timer.Running());
    rig.timer.SetEnabled(false);
    rig.timer.SetEnabled(true);  // a change to enabled asks again
    EXPECT_TRUE(rig.timer.Running());
    // The clock has stood at 0 until now, so a tick at 700 shows that the interval set during the
    // refusal is the one used.
    rig.clock.Advance(700);
    EXPECT_EQ(rig.ticks, (std::vector<std::int64_t>{700}));
}

TEST(TTimer, AttachingTheHandlerWithoutASystemTimerIsReportedNotRaised) {
    // As a form is made: the form is made all the same, and the application shows the error.
    HeadlessBackend backend;
    {
        // The inner block ends the application's life before the second half, while the backend,
        // still refusing timers, lives on.
        TApplication application(backend, "/usr/games/life");
        backend.Clock().SetRefusing(true);
        TTimer timer(backend.Timers());
        EXPECT_NO_THROW(timer.SetOnTimer([] {}));
        ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
        // The box is titled with the last part of the program's path, and the error's text gets a
        // closing full stop that what() does not have.
        EXPECT_EQ(backend.ErrorBoxes()[0], (HeadlessBackend::ErrorBox{"life", "Not enough timers available."}));
        EXPECT_TRUE(timer.Enabled());
        EXPECT_FALSE(timer.Running());
    }
    // With no application to report to, it is raised.
    TTimer timer(backend.Timers());
    EXPECT_THROW(timer.SetOnTimer([] {}), EOutOfResources);
}

// Timers that tick, and are lost after a tick, only when told to: what a window system does when
// it cannot give a timer its next turn.
class HandDrivenTimers final : public TimerService {
public:
    // The interval is ignored, as no time passes here. Handles count up from 1, so `last_` is the
    // newest.
    Handle Start(int, std::function<void()> tick, std::function<void()> lost) override {
        timers_[++last_] = {std::move(tick), std::move(lost)};
        return last_;
    }
    void Stop(Handle handle) override { timers_.erase(handle); }

    std::size_t ActiveCount() const { return timers_.size(); }
    // The newest timer ticks, then has no next turn.
    void TickThenLoseNewest() {
        // A copy, because the entry is erased before `lost` is called, and a callback may itself
        // stop the timer.
        const auto timer = timers_.at(last_);
        timer.tick();
        // Erased first, so that the timer is already gone from the service when its owner hears of
        // the loss.
        timers_.erase(last_);
        timer.lost();
    }

private:
    struct Timer {
        std::function<void()> tick;
        std::function<void()> lost;
    };
    Handle last_ = 0;
    std::map<Handle, Timer> timers_;
};

TEST(TTimer, ALostTimerIsReportedAndCountsAsStoppedUntilEnabledAnew) {
    HeadlessBackend backend;
    TApplication application(backend, "/usr/games/life");
    HandDrivenTimers timers;
    TTimer timer(timers);
    int ticks = 0;
    timer.SetOnTimer([&] { ++ticks; });
    ASSERT_TRUE(timer.Running());

    timers.TickThenLoseNewest();
    EXPECT_EQ(ticks, 1);  // the tick that came still counts
    ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
    EXPECT_EQ(backend.ErrorBoxes()[0], (HeadlessBackend::ErrorBox{"life", "Not enough timers available."}));
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());

    timer.SetEnabled(true);  // already enabled: nothing is tried
    EXPECT_EQ(timers.ActiveCount(), 0u);
    // Off and on is a real change, so it asks for a new system timer. That one is granted, and the
    // count of error boxes stays at 1.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(timers.ActiveCount(), 1u);
    EXPECT_EQ(backend.ErrorBoxes().size(), 1u);
}

TEST(TTimer, DestroyingItStopsItsSystemTimer) {
    VirtualClock clock;
    {
        TTimer timer(clock);
        timer.SetOnTimer([] {});
        EXPECT_EQ(clock.ActiveCount(), 1u);
    }
    EXPECT_EQ(clock.ActiveCount(), 0u);
}

TEST(TTimer, AnErrorInTheHandlerGoesToTheErrorBoxAndTheTimerGoesOn) {
    HeadlessBackend backend;
    TApplication application(backend, "life");
    TTimer timer(backend.Timers());
    int calls = 0;
    timer.SetOnTimer([&] {
        ++calls;
        throw std::runtime_error("Broken");
    });
    // The default interval of 1000 gives ticks at 1000 and 2000. The exception is caught before it
    // reaches the clock, or this call would throw and the second tick would not come.
    backend.Clock().Advance(2000);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(backend.ErrorBoxes().size(), 2u);
    EXPECT_EQ(backend.ErrorBoxes()[0], (HeadlessBackend::ErrorBox{"life", "Broken."}));
}

TEST(VirtualClock, TicksComeInTimeOrderOneAtATime) {
    VirtualClock clock;
    std::string order;
    const auto a = clock.Start(300, [&] { order += 'a'; }, nullptr);
    clock.Start(200, [&] { order += 'b'; }, nullptr);
    clock.Start(600, [&] { order += 'c'; }, nullptr);
    clock.Advance(600);  // b 200, a 300, b 400, then at 600 a, b, c in the order they were started
    EXPECT_EQ(order, "babab" "c");
    EXPECT_EQ(clock.Now(), 600);
    clock.Stop(a);
    EXPECT_FALSE(clock.Active(a));
    order.clear();
    // Ends at 1199: b ticks at 800 and 1000, its next and c's are due at 1200, and a, stopped,
    // misses its 900.
    clock.Advance(599);
    EXPECT_EQ(order, "bb");
}

TEST(VirtualClock, ATickCanStopATimerDueAtTheSameMoment) {
    VirtualClock clock;
    int second_ticks = 0;
    TimerService::Handle second = 0;
    // Started first, so it fires first at 100. `second` is captured by reference since its handle
    // is known only after the next Start. The clock looks for the next due timer afresh after each
    // tick, so the erased one is not found.
    clock.Start(100, [&] { clock.Stop(second); }, nullptr);
    second = clock.Start(100, [&] { ++second_ticks; }, nullptr);
    clock.Advance(1000);
    EXPECT_EQ(second_ticks, 0);
}

}  // namespace
