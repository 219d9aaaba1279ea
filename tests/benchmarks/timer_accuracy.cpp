// How late the game's ticks come with Qt's real timers in a real X session, seen from inside the
// process: Set points, Start game, then 20 generations against the schedule: the first 1000 ms
// after Start game, the others 500 ms apart from the moment the first tick restarted the timer.
// Needs a display (./bench starts Xvfb). Reports the median and the worst lateness in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QTimer>
#include <benchmark/benchmark.h>

#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGenerations = 20;

std::vector<double> MeasureLateness() {
    QtBackend backend("life");
    TForm1* form = nullptr;  // before the application, which clears it as the form goes
    TApplication application(backend, "life");
    application.CreateForm(form);
    form->Show();

    std::vector<double> lateness;
    Clock::time_point start;
    Clock::time_point restarted;  // when the first tick set the interval to 500 ms
    const auto milliseconds = [](Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); };
    QTimer::singleShot(500, [&] {
        form->N4.Click();  // Set points: the timer is off now, so a new handler does not restart it
        form->Timer1.SetOnTimer([&] {
            // The first generation is due 1000 ms after Start game; the first tick restarts the
            // timer at 500 ms as it ends, and the later ones are due 500 ms apart from then.
            const Clock::time_point now = Clock::now();
            const int k = static_cast<int>(lateness.size());
            const Clock::time_point due = k == 0 ? start + std::chrono::milliseconds(1000)
                                                 : restarted + std::chrono::milliseconds(500 * k);
            lateness.push_back(milliseconds(now - due));
            if (qEnvironmentVariableIsSet("LIFE_TIMER_TRACE")) std::fprintf(stderr, "tick %d late %.3f ms\n", k + 1, lateness.back());
            form->Timer1Timer();
            if (k == 0) restarted = Clock::now();
            if (qEnvironmentVariableIsSet("LIFE_TIMER_TRACE")) {
                std::fprintf(stderr, "  its handler took %.3f ms\n", milliseconds(Clock::now() - now));
            }
            if (static_cast<int>(lateness.size()) == kGenerations) application.Terminate();
        });
        start = Clock::now();
        form->N1.Click();  // Start game
    });
    backend.RunMessageLoop();
    return lateness;
}

void BM_TimerLateness(benchmark::State& state) {
    std::vector<double> lateness;
    for (auto _ : state) lateness = MeasureLateness();
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2;
    state.counters["median_late_ms"] = median;
    state.counters["worst_late_ms"] = sorted.empty() ? 0 : sorted.back();
    state.counters["earliest_ms"] = sorted.empty() ? 0 : sorted.front();
}
BENCHMARK(BM_TimerLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
