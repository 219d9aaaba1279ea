// The timer component's rules, and the virtual clock under it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/headless_backend.h"
#include "platform/timer.h"

namespace {

struct TimerRig {
    VirtualClock clock;
    TTimer timer{clock};
    std::vector<std::int64_t> ticks;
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
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.ticks, (std::vector<std::int64_t>{1500, 2500}));
}

TEST(TTimer, ChangesAgainstTheRules) {
    struct Case {
        const char* name;
        void (*change)(TTimer&);
        std::vector<std::int64_t> expected;  // ticks up to 2000 ms, change made at 300 ms
    };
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
        timer.SetInterval(500);
    });
    clock.Advance(2600);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 1500, 2000, 2500}));
    EXPECT_EQ(clock.ActiveCount(), 1u);
}

TEST(TTimer, WithoutASystemTimerTheValueStaysAndTheTimerStaysStopped) {
    TimerRig rig;
    rig.Handle();
    rig.clock.SetRefusing(true);
    try {
        rig.timer.SetInterval(700);
        FAIL() << "no error raised";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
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
    rig.clock.Advance(700);
    EXPECT_EQ(rig.ticks, (std::vector<std::int64_t>{700}));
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
    backend.Clock().Advance(2000);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(backend.ErrorBoxes().size(), 2u);
    EXPECT_EQ(backend.ErrorBoxes()[0], (HeadlessBackend::ErrorBox{"life", "Broken."}));
}

TEST(VirtualClock, TicksComeInTimeOrderOneAtATime) {
    VirtualClock clock;
    std::string order;
    const auto a = clock.Start(300, [&] { order += 'a'; });
    clock.Start(200, [&] { order += 'b'; });
    clock.Start(600, [&] { order += 'c'; });
    clock.Advance(600);  // b 200, a 300, b 400, then at 600 a, b, c in the order they were started
    EXPECT_EQ(order, "babab" "c");
    EXPECT_EQ(clock.Now(), 600);
    clock.Stop(a);
    EXPECT_FALSE(clock.Active(a));
    order.clear();
    clock.Advance(599);
    EXPECT_EQ(order, "bb");
}

TEST(VirtualClock, ATickCanStopATimerDueAtTheSameMoment) {
    VirtualClock clock;
    int second_ticks = 0;
    TimerService::Handle second = 0;
    clock.Start(100, [&] { clock.Stop(second); });
    second = clock.Start(100, [&] { ++second_ticks; });
    clock.Advance(1000);
    EXPECT_EQ(second_ticks, 0);
}

}  // namespace
