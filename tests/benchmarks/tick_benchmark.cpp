// One timer tick of the game window against the least a tick could cost: writing its 800 disc
// boxes with plain fills. After the benchmarks the last line is "ratio R", tick over floor.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/headless_backend.h"
#include "window/Unit1.h"

namespace {

constexpr int kClientWidth = 677;
constexpr int kClientHeight = 545;
constexpr int kDiscBox = 18;

// A fixed soup with about a third of the cells alive, the same on every run.
CellArray Soup(unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution alive(1.0 / 3.0);
    CellArray cells{};
    for (std::uint8_t& cell : cells) cell = alive(random) ? 1 : 0;
    return cells;
}

void BM_Tick(benchmark::State& state) {
    HeadlessBackend backend;
    TApplication application(backend, "/usr/games/life");
    TForm1* form = nullptr;
    application.CreateForm(form);
    form->N4.Click();  // Set points
    form->N1.Click();  // Start game
    Game& game = form->GameControl();
    // Two soups in turn: each tick's picture differs from the last one where a real busy board's
    // would, so unchanged discs cost what they cost in play and changed ones are really drawn.
    const CellArray soups[] = {Soup(1977), Soup(2024)};
    std::size_t turn = 0;
    // The first tick also shortens the timer's interval; the ones timed are the steady ones.
    form->Timer1Timer();

    for (auto _ : state) {
        // Every tick starts from a soup, so the board never settles or dies out. Only the tick
        // itself is timed: pausing the benchmark's timer would add its own clock reads.
        game.Board.Cells = soups[turn++ % 2];
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        form->Timer1Timer();
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    benchmark::DoNotOptimize(form->Picture().Pixels().data());
    if (form->Labelpok.Caption().empty()) state.SkipWithError("the tick did not run");
}
BENCHMARK(BM_Tick)->UseManualTime()->Unit(benchmark::kNanosecond);

void BM_Floor(benchmark::State& state) {
    std::vector<Pixel> pixels(static_cast<std::size_t>(kClientWidth) * kClientHeight,
                              PixelFromColor(clSkyBlue));
    const Pixel black = PixelFromColor(clBlack);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixels.data());
        for (int c = 0; c < ColCount; ++c) {
            for (int r = 0; r < RowCount; ++r) {
                const int left = 20 * c + 16;
                const int top = 20 * r + 16;
                for (int y = top; y < top + kDiscBox; ++y) {
                    Pixel* const line = pixels.data() + static_cast<std::size_t>(y) * kClientWidth + left;
                    std::fill(line, line + kDiscBox, black);
                }
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kNanosecond);

// Shows the runs as usual and keeps the real time per iteration of each benchmark.
class CapturingReporter final : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; otherwise its one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            if (!median && with_median_.count(name) != 0) continue;
            if (median) with_median_.insert(name);
            nanoseconds_[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }

    // Nanoseconds per iteration, or 0 when the benchmark did not run.
    double Nanoseconds(const std::string& name) const {
        const auto found = nanoseconds_.find(name);
        return found == nanoseconds_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
    std::set<std::string> with_median_;
};

}  // namespace

int main(int argc, char** argv) {
    // The ratio is the medians' over interleaved repetitions, steadier on a shared machine than one
    // run of each. Flags given on the command line come later and so override these.
    std::vector<std::string> defaults = {"--benchmark_repetitions=7",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args{argv[0]};
    for (std::string& flag : defaults) args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    CapturingReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                          : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double tick = reporter.Nanoseconds("BM_Tick");
    const double floor = reporter.Nanoseconds("BM_Floor");
    if (tick <= 0.0 || floor <= 0.0) {
        std::fprintf(stderr, "no ratio: BM_Tick and BM_Floor must both run\n");
        return 1;
    }
    std::printf("ratio %.2f\n", tick / floor);
    return 0;
}
