// What it costs to get one tick's drawing onto the screen, against the tick itself: the game's
// window with its Qt binding on the offscreen platform, a busy board of two soups in turn.
// BM_TickOnQt times the tick; BM_RepaintAfterTick times the queued flush of its drawing and the
// paint that follows, through to the backing store's flush. Then "repaint ratio R", repaint over
// tick, medians.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "busy_board.h"
#include "median_reporter.h"

#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_form.h"
#include "platform/virtual_clock.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the discs are drawn, which every tick of a busy board repaints.
const QRect kBoard(16, 16, 20 * ColCount, 20 * RowCount);
// Rounds of the event loop allowed for the paint to come; it comes with the posted events.
constexpr int kMaxRounds = 8;

QtBackend* backend = nullptr;


// Counts the paints of the client area, and those that reach the board.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget& client) { client.installEventFilter(this); }
    int Paints() const { return paints_; }
    int BoardPaints() const { return board_paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            if (static_cast<QPaintEvent*>(event)->region().intersects(kBoard)) ++board_paints_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int paints_ = 0;
    int board_paints_ = 0;
};

// The game window shown, Set points and Start game chosen, on a clock that never ticks by itself.
class GameOnQt {
public:
    GameOnQt() {
        backend->UseTimers(&clock_);
        application_ = std::make_unique<TApplication>(*backend, "/usr/games/life");
        application_->CreateForm(form_);
        form_->Show();
        Settle();
        form_->N4.Click();  // Set points
        form_->N1.Click();  // Start game
        Settle();
        watch_ = std::make_unique<PaintWatch>(backend->WindowOf(*form_)->Client());
    }
    ~GameOnQt() {
        watch_.reset();
        application_.reset();
        backend->UseTimers(nullptr);
    }
    GameOnQt(const GameOnQt&) = delete;
    GameOnQt& operator=(const GameOnQt&) = delete;

    TForm1& Form() const { return *form_; }

    // A new soup on the board, so the tick after it changes about half the discs.
    void NextSoup() { form_->GameControl().Board.Cells = soups_[turn_++ % 2]; }

    // Delivers the drawing's queued flush, then turns the event loop until the board is painted.
    // False if it never was.
    bool ShowDrawing() {
        const int before = watch_->BoardPaints();
        QCoreApplication::sendPostedEvents();
        for (int round = 0; round < kMaxRounds && watch_->BoardPaints() == before; ++round) {
            QCoreApplication::processEvents();
        }
        return watch_->BoardPaints() != before;
    }

    // Whatever is still pending; true if it painted anything.
    bool PaintedLater() {
        const int before = watch_->Paints();
        Settle();
        return watch_->Paints() != before;
    }

private:
    static void Settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    VirtualClock clock_;
    std::unique_ptr<TApplication> application_;
    TForm1* form_ = nullptr;
    std::unique_ptr<PaintWatch> watch_;
    const CellArray soups_[2] = {Soup(1977), Soup(2024)};
    std::size_t turn_ = 0;
};

// The offscreen platform warns of every window shown that it cannot pass size hints on; the
// benchmark shows many windows, and the warning says nothing about them.
QtMessageHandler qt_messages = nullptr;
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (qt_messages != nullptr) qt_messages(type, context, message);
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TickOnQt(benchmark::State& state) {
    GameOnQt game;
    // The first tick also shortens the timer's interval; the ones timed are the steady ones.
    game.Form().Timer1Timer();
    game.ShowDrawing();
    for (auto _ : state) {
        game.NextSoup();
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        game.Form().Timer1Timer();
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
        // Shown before the next tick, as in play: each tick then draws onto a shown picture.
        if (!game.ShowDrawing()) {
            state.SkipWithError("the tick's drawing was never painted");
            break;
        }
    }
}
BENCHMARK(BM_TickOnQt)->UseManualTime()->Unit(benchmark::kNanosecond);

void BM_RepaintAfterTick(benchmark::State& state) {
    GameOnQt game;
    game.Form().Timer1Timer();
    game.ShowDrawing();
    for (auto _ : state) {
        game.NextSoup();
        game.Form().Timer1Timer();
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        const bool painted = game.ShowDrawing();
        state.SetIterationTime(SecondsSince(start));
        if (!painted) {
            state.SkipWithError("the tick's drawing was never painted");
            break;
        }
        // A paint after the timed section would be drawing the timing missed.
        if (game.PaintedLater()) {
            state.SkipWithError("the client area was painted again after the timed repaint");
            break;
        }
    }
}
BENCHMARK(BM_RepaintAfterTick)->UseManualTime()->Unit(benchmark::kNanosecond);


}  // namespace

int main(int argc, char** argv) {
    if (!InitializeBenchmarks(argc, argv, {"--benchmark_repetitions=7",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"})) return 1;

    // One Qt application for the whole run, on the platform that needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_messages = qInstallMessageHandler(QuietMessages);
    QtBackend qt("life");
    backend = &qt;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    backend = nullptr;
    if (reporter.Failed()) return 1;

    const double tick = reporter.Seconds("BM_TickOnQt");
    const double repaint = reporter.Seconds("BM_RepaintAfterTick");
    if (tick <= 0.0 || repaint <= 0.0) {
        std::fprintf(stderr, "no ratio: BM_TickOnQt and BM_RepaintAfterTick must both run\n");
        return 0;  // filtered out on the command line
    }
    std::printf("repaint ratio %.2f\n", repaint / tick);
    return 0;
}
