// How late the game's ticks come with Qt's real timers in a real X session: Set points, Start
// game, then 20 generations against the schedule of 1000 ms, then every 500 ms. Needs a display
// (./bench starts Xvfb). Reports the median and the worst lateness in milliseconds.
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
    TApplication application(backend, "life");
    TForm1* form = nullptr;
    application.CreateForm(form);
    form->Show();

    std::vector<double> lateness;
    Clock::time_point start;
    QTimer::singleShot(500, [&] {
        form->N4.Click();  // Set points: the timer is off now, so a new handler does not restart it
        form->Timer1.SetOnTimer([&] {
            const double since_start = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const int k = static_cast<int>(lateness.size());
            lateness.push_back(since_start - (1000.0 + 500.0 * k));
            if (qEnvironmentVariableIsSet("LIFE_TIMER_TRACE")) std::fprintf(stderr, "tick %d late %.3f ms\n", k + 1, lateness.back());
            const auto work_start = Clock::now();
            form->Timer1Timer();
            if (qEnvironmentVariableIsSet("LIFE_TIMER_TRACE")) {
                std::fprintf(stderr, "  its handler took %.3f ms\n",
                             std::chrono::duration<double, std::milli>(Clock::now() - work_start).count());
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
