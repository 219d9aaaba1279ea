// One timer tick of the game window against the least a tick could cost: writing its 800 disc
// boxes with plain fills. After the benchmarks the last line is "ratio R", tick over floor.

#include <benchmark/benchmark.h>

#include "busy_board.h"
#include "median_reporter.h"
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

#include "headless_backend.h"
#include "platform/application.h"
#include "window/Unit1.h"

namespace {

constexpr int kClientWidth = 677;
constexpr int kClientHeight = 545;
constexpr int kDiscBox = 18;


void BM_Tick(benchmark::State& state) {
    HeadlessBackend backend;
    TForm1* form = nullptr;  // before the application, which clears it as the form goes
    TApplication application(backend, "/usr/games/life");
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
    benchmark::DoNotOptimize(form->ClientSurface().Pixels().data());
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


}  // namespace

int main(int argc, char** argv) {
    // The ratio is the medians' over interleaved repetitions, steadier on a shared machine than one
    // run of each. Flags given on the command line come later and so override these.
    if (!InitializeBenchmarks(argc, argv, {"--benchmark_repetitions=7",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"})) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double tick = reporter.Seconds("BM_Tick");
    const double floor = reporter.Seconds("BM_Floor");
    if (tick <= 0.0 || floor <= 0.0) {
        std::fprintf(stderr, "no ratio: BM_Tick and BM_Floor must both run\n");
        return 1;
    }
    std::printf("ratio %.2f\n", tick / floor);
    return 0;
}
