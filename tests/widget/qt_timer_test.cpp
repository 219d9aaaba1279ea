// Qt's timers under the timer component: they tick, stop from within a tick, restart, do not make
// up for a late tick, and a timer the system cannot give its next turn reaches the error box.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "platform/qt/qt_timer_service.h"
#include "platform/timer.h"
#include "qt_window_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs Qt's loop until the condition holds or ten seconds pass.
bool RunUntil(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

// Runs Qt's loop for this long.
void RunFor(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    RunUntil([&] { return Clock::now() >= end; });
}

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST(QtTimerService, TicksInOrderAndStopsFromWithinATick) {
    QtTimerService service;
    std::vector<char> ticks;
    TimerService::Handle slow = 0;
    const TimerService::Handle fast = service.Start(5, [&] { ticks.push_back('f'); }, nullptr);
    // Far apart, so that a loaded machine that wakes the test late still sees several fast ticks
    // first (40 ms once saw two).
    slow = service.Start(200, [&] {
        ticks.push_back('s');
        service.Stop(slow);
    }, nullptr);
    ASSERT_NE(fast, 0);
    ASSERT_NE(slow, 0);
    ASSERT_TRUE(RunUntil([&] {
        return std::count(ticks.begin(), ticks.end(), 'f') >= 12 && std::count(ticks.begin(), ticks.end(), 's') >= 1;
    }));
    service.Stop(fast);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 's'), 1);
    // The fast one came several times before the slow one's single tick.
    EXPECT_GE(std::find(ticks.begin(), ticks.end(), 's') - ticks.begin(), 3);
    EXPECT_EQ(service.Start(0, [] {}, nullptr), 0);
    // Stopped, neither ticks again.
    const std::size_t count = ticks.size();
    RunFor(std::chrono::milliseconds(60));
    EXPECT_EQ(ticks.size(), count);
}

TEST(QtTimerService, UnderATimerANewIntervalRestartsIt) {
    QtTimerService service;
    TTimer timer(service);
    int ticks = 0;
    QElapsedTimer since_start;
    qint64 first_gap = -1;
    timer.SetInterval(30);
    since_start.start();
    timer.SetOnTimer([&] {
        if (++ticks == 1) {
            first_gap = since_start.elapsed();
            timer.SetInterval(10);
        }
    });
    ASSERT_TRUE(RunUntil([&] { return ticks >= 5; }));
    EXPECT_GE(first_gap, 30);  // never early
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
}

TEST(QtTimerService, ALateTickIsNotMadeUpFor) {
    // The first tick keeps the loop busy for more than three turns of the timer. One late tick
    // comes when the loop is free again, and the next a full interval after it, not at once for
    // each turn missed.
    constexpr auto kInterval = std::chrono::milliseconds(30);
    QtTimerService service;
    std::vector<Clock::time_point> ticks;
    Clock::time_point free_again;
    service.Start(static_cast<int>(kInterval.count()), [&] {
        ticks.push_back(Clock::now());
        if (ticks.size() == 1) {
            std::this_thread::sleep_for(kInterval * 3 + std::chrono::milliseconds(10));
            free_again = Clock::now();
        }
    }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 3; }));
    const double busy_ms = static_cast<double>(kInterval.count() * 3 + 10);
    EXPECT_GE(MillisecondsBetween(ticks[0], ticks[1]), busy_ms);  // the late one, once the loop is free
    // The next a full interval after the loop was free: the service takes the late tick's time
    // before it runs the tick, so between the ticks as the tick itself reads the clock the gap
    // may come out some microseconds short (29.98 ms once under load).
    EXPECT_GE(MillisecondsBetween(free_again, ticks[2]), static_cast<double>(kInterval.count()));
}

// Qt's own timer service, except that the system refuses its n-th arming (counting from 1: the
// first when a timer starts, then one after each tick).
class RefusingTimers final : public QtTimerService {
public:
    explicit RefusingTimers(int refused) : refused_(refused) {}

protected:
    bool Arm(int timer_fd, Clock::time_point due) override {
        return ++armings_ != refused_ && QtTimerService::Arm(timer_fd, due);
    }

private:
    int refused_;
    int armings_ = 0;
};

// The game's window with its Qt binding, on Qt's timers; error boxes are answered and kept.
struct GameOnQtTimers {
    explicit GameOnQtTimers(int refused_arming) : timers(refused_arming) {
        TestBackend().UseTimers(&timers);
        TestBackend().AnswerErrorBox = [this](const std::string& title, const std::string& text) {
            error_boxes.emplace_back(title, text);
        };
        application.CreateForm(form);  // its timer's first arming: 1000 ms, ticking for nothing
        form->Show();
        QtDriver::Settle();
    }
    ~GameOnQtTimers() {
        TestBackend().AnswerErrorBox = nullptr;
        TestBackend().UseTimers(nullptr);
    }
    GameOnQtTimers(const GameOnQtTimers&) = delete;
    GameOnQtTimers& operator=(const GameOnQtTimers&) = delete;

    QtDriver Driver() const { return QtDriver(QtWindowOf(*form)); }
    int Generation() const { return form->GameControl().State.Generation; }

    RefusingTimers timers;  // before the application, so that it outlives the window's timer
    std::vector<std::pair<std::string, std::string>> error_boxes;
    TForm1* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application{TestBackend(), "/usr/games/life"};
};

const std::pair<std::string, std::string> kNoTimersBox{"life", "Not enough timers available."};

TEST(QtTimerService, ATimerThatCannotBeHadReachesTheErrorBoxWhenStartedOrAfterATick) {
    struct Case {
        const char* name;
        int refused_arming;
        int generations_before;  // shown when the box comes
        int game_started;
    };
    // Armings: 1 the window's timer, 2 Start game (1000 ms), 3 after the first tick, which then
    // restarts it at 500 ms (4), 5 after the second tick.
    const Case cases[] = {
        {"Start game gets no timer", 2, 0, 0},
        {"no turn after the second generation", 5, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnQtTimers game(c.refused_arming);
        QtDriver driver = game.Driver();
        driver.ChooseMenuEntry(3);  // Set points
        driver.ChooseMenuEntry(0);  // Start game
        ASSERT_TRUE(RunUntil([&] { return !game.error_boxes.empty(); }));
        EXPECT_EQ(game.error_boxes.front(), kNoTimersBox);
        EXPECT_EQ(game.Generation(), c.generations_before);
        EXPECT_EQ(game.form->GameControl().State.GameStarted, c.game_started);
        EXPECT_TRUE(game.form->Timer1.Enabled());
        EXPECT_FALSE(game.form->Timer1.Running());

        // Counted as enabled: Start game and Continue life do not restart it.
        driver.ChooseMenuEntry(0);
        driver.ChooseMenuEntry(2);
        RunFor(std::chrono::milliseconds(1100));
        EXPECT_EQ(game.Generation(), c.generations_before);
        EXPECT_FALSE(game.form->Timer1.Running());
        EXPECT_EQ(game.error_boxes.size(), 1u);

        // Pause, then Continue life: a timer again, and the game goes on.
        driver.ChooseMenuEntry(1);
        driver.ChooseMenuEntry(2);
        EXPECT_TRUE(game.form->Timer1.Running());
        if (c.game_started == 1) {
            ASSERT_TRUE(RunUntil([&] { return game.Generation() == c.generations_before + 1; }));
        }
        EXPECT_EQ(game.error_boxes.size(), 1u);
    }
}

TEST(QtTimerService, ARefusedTurnDoesNotMatterWhenTheTickRestartsTheTimer) {
    // The first generation's tick sets the interval to 500 ms, which restarts the timer anyway.
    GameOnQtTimers game(3);
    QtDriver driver = game.Driver();
    driver.ChooseMenuEntry(3);
    driver.ChooseMenuEntry(0);
    ASSERT_TRUE(RunUntil([&] { return game.Generation() == 2; }));
    EXPECT_TRUE(game.error_boxes.empty());
    EXPECT_TRUE(game.form->Timer1.Running());
}

}  // namespace
